#!/usr/bin/env python3
"""Writes the manual pages of qinghe(1) and qinghe-cli(1) in Chinese.

The page of qinghe-cli is made from the program's own help (`help` and
`help SUBCOMMAND`), so it lists every subcommand with its options and exit
codes exactly as the program states them.
Usage: make_manpages.py PROGRAM_FOLDER OUT_FOLDER VERSION DATE
"""
import subprocess
import sys
from pathlib import Path


def roff(line):
    """One line of text as roff reads it: no request, backslashes and minus signs as typed."""
    text = line.replace('\\', '\\e').replace('-', '\\-')
    if text.startswith(('.', "'")):
        text = '\\&' + text
    return text


def block(lines):
    # Chinese has no spaces to break at: the lines are set as written.
    out = ['.nf']
    out += [roff(l) for l in lines]
    out.append('.fi')
    return out


def header(name, version, date, title):
    return ['.\\" Made by scripts/make_manpages.py; do not edit by hand.',
            f'.TH {name.upper()} 1 "{date}" "{name} {version}" "{title}"']


def cli_page(program, version, date):
    def run(*args):
        done = subprocess.run([str(program / 'qinghe-cli'), *args], capture_output=True, text=True,
                              env={'PATH': '/usr/bin:/bin', 'HOME': '/nonexistent', 'LANG': 'C.UTF-8'})
        return (done.stdout or done.stderr).rstrip('\n').split('\n')

    overview = run('help')
    subcommands = [l.split()[1] for l in overview if l.startswith('  qinghe-cli ')]
    page = header('qinghe-cli', version, date, '青禾人事档案管理系统')
    page += ['.SH 名称', 'qinghe-cli \\- 青禾人事档案管理系统的命令行程序']
    page += ['.SH 概要'] + block([l.strip() for l in overview if l.startswith('  qinghe-cli ')])
    page += ['.SH 说明'] + block([l for l in overview if not l.startswith('  qinghe-cli ') and not l.startswith('用法')])
    page += ['.SH 子命令']
    for sub in subcommands:
        page += ['.SS ' + sub] + block(run('help', sub))
    page += ['.SH 退出码'] + block(['0  完成', '1  失败（原因写在标准错误上）', '2  用法错误'])
    page += ['.SH 文件'] + block([
        '~/.local/share/qinghe/persondata.mdb   本用户的档案（第一次运行时从安装的空档案复制）',
        '~/.local/share/qinghe/qinghe.ini       本用户的数据库密钥设置',
        '~/.local/share/qinghe/backup/          备份文件夹',
        '/usr/share/qinghe/                      随程序安装的文件'])
    page += ['.SH 环境'] + block(['QINGHE_DATA_DIR  使用这个文件夹作为数据文件夹'])
    page += ['.SH 参见', '.BR qinghe (1)']
    return page


def gui_page(version, date):
    page = header('qinghe', version, date, '青禾人事档案管理系统')
    page += ['.SH 名称', 'qinghe \\- 青禾人事档案管理系统']
    page += ['.SH 概要', '.B qinghe']
    page += ['.SH 说明'] + block([
        '一个单位的人事档案：每位员工一份档案（含照片），',
        '劳动合同、培训、证件、岗位、工资、工伤、请销假、党费等',
        '附属记录，调动、离职和复职，统计图表，启动提醒，',
        '备份与恢复，Excel 导出和导入，报表打印和设计。',
        '所有数据保存在一个加密的数据库文件中。',
        '',
        '在程序中按 F1 打开使用说明。'])
    page += ['.SH 文件'] + block([
        '~/.local/share/qinghe/persondata.mdb   本用户的档案',
        '~/.local/share/qinghe/qinghe.ini       本用户的数据库密钥设置',
        '/usr/share/qinghe/help/index.html      使用说明'])
    page += ['.SH 环境'] + block(['QINGHE_DATA_DIR  使用这个文件夹作为数据文件夹'])
    page += ['.SH 参见', '.BR qinghe\\-cli (1)']
    return page


def main():
    program, out, version, date = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
    out.mkdir(parents=True, exist_ok=True)
    (out / 'qinghe.1').write_text('\n'.join(gui_page(version, date)) + '\n', encoding='utf-8')
    (out / 'qinghe-cli.1').write_text('\n'.join(cli_page(program, version, date)) + '\n', encoding='utf-8')


if __name__ == '__main__':
    main()
