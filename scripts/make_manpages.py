#!/usr/bin/env python3
"""Writes the manual pages of qinghe(1) and qinghe-cli(1): English ones (the
default pages) into OUT_FOLDER and Chinese ones into OUT_FOLDER/zh_CN.

The Chinese page of qinghe-cli is made from the program's own help (`help` and
`help SUBCOMMAND`), so it lists every subcommand with its options and exit
codes exactly as the program states them; the English page says the same in
English and fails to build when the program has a subcommand it does not know.
Fails when the program fails.
Usage: make_manpages.py PROGRAM_FOLDER OUT_FOLDER VERSION DATE
"""
import subprocess
import sys
from pathlib import Path

# The cron lines of the README: what an office schedules.
EXAMPLES = [
    '0 2 * * *  qinghe-cli backup --operator 管理员 /srv/backup/qinghe < /etc/qinghe/password',
    '0 6 1 * *  qinghe-cli export --operator 管理员 --dept 技术部 /srv/reports/技术部-$(date +\\%Y\\%m).xlsx < /etc/qinghe/password',
    '0 7 * * 1-5  qinghe-cli reminders --operator 管理员 < /etc/qinghe/password | mail -s "人事到期提醒" hr@example.com',
]

# The same in the English page, which stays ASCII so that it reads under the C
# locale: an operator with a Latin name stands for the office's operator.
EXAMPLES_ENGLISH = [
    '0 2 * * *  qinghe-cli backup --operator hr /srv/backup/qinghe < /etc/qinghe/password',
    '0 6 1 * *  qinghe-cli export --operator hr --dept Finance /srv/reports/finance-$(date +\\%Y\\%m).xlsx < /etc/qinghe/password',
    '0 7 * * 1-5  qinghe-cli reminders --operator hr < /etc/qinghe/password | mail -s "HR reminders" hr@example.com',
]

COMMON = '--operator NAME [--db FILE | --server URI] [--wait SECONDS]'

# Each subcommand in English: its synopsis and what it does.
ENGLISH = {
    'idcard': ('idcard NUMBER',
               'Looks up a Chinese ID card number: its kind (15 or 18 digits), region, birth date and sex, '
               'and checks its check digit. Opens no archive.'),
    'lunar': ('lunar [--calendar] YYYY-MM-DD',
              'Converts a Gregorian date to the lunar calendar. With --calendar it prints what the perpetual '
              'calendar shows for the day: the lunar date, the solar term, the sexagenary year, month and day '
              '(with the zodiac animal) and the festivals. Opens no archive.'),
    'server': ('server init|upload FILE|upgrade|restore BACKUP --server URI',
               'The database administrator\'s steps, with the owner\'s rights: create a new archive on a '
               'PostgreSQL server (init), upload an archive file (upload), upgrade the server archive for a '
               'new version of the program and set the operators\' rights (upgrade), or restore a backup into '
               'it (restore; it replaces the change history too, so no operator may).'),
    'export': (f'export {COMMON} [--dept PATH | --where FIELD=VALUE ... | --table TABLE] [--columns A,B,...] '
               '[--format xlsx|csv|tsv] OUTPUT|-',
               'Exports the current employees (or one kind of side record or history) as an Excel workbook, or '
               'as CSV (UTF-8, a header line, RFC 4180 quoting, CRLF) or TSV text. - writes the text to standard '
               'output; otherwise the number of rows is printed. --dept takes a department path and the '
               'departments under it.'),
    'backup': (f'backup {COMMON} [FOLDER]',
               'Makes the day\'s encrypted backup Pyyyymmdd.mdb (a second backup of the day replaces the first) '
               'and prints its path. Without a folder it goes to the backup folder of the archive named.'),
    'report': (f'report {COMMON} [--dept PATH] TEMPLATE.rmf OUTPUT.pdf',
               'Prints the current employees\' records, or a kind of side record, with a report template into a PDF file.'),
    'stats': (f'stats {COMMON} ITEM',
              'Counts the current employees by one statistic (0-12, or a field name such as Sex): tab-separated '
              'lines of item, head count and share in per cent (a number with two decimals).'),
    'import': (f'import {COMMON} WORKBOOK.xls|WORKBOOK.xlsx',
               'Registers new employees from a workbook. Every row is checked first; one refusal imports nothing.'),
    'restore': (f'restore {COMMON} [--accept-broken-history] BACKUP.mdb',
                'Restores the archive from a backup file, keeping a copy of what was there (its path is printed).'),
    'rekey': (f'rekey {COMMON}',
              'Gives the program\'s own archive a new database key (the system administrator only; the new key '
              'twice on the lines after the password).'),
    'compact': (f'compact {COMMON}', 'Compacts and tidies the archive file.'),
    'history': (f'history {COMMON} [--employee NUMBER|NAME] [--from DATE] [--to DATE] [--by OPERATOR]',
                'Lists the change history, tab-separated with a header line. Backslashes, tabs and line breaks '
                'inside values are written \\\\, \\t, \\n and \\r, so a script reads every value back whole.'),
    'reminders': (f'reminders {COMMON} [--days DAYS] [--kind contracts|certificates|leave|documents|birthdays]',
                  'Lists what comes due: contracts, certificate reviews, returns from leave and birthdays. The first '
                  'line sums them up; then tab-separated lines with a header, escaped as for history.'),
    'check': (f'check {COMMON}',
              'Checks the archive file and the change history\'s chain, one line per finding; exit status 0 when '
              'nothing was found.'),
}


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


def paragraph(text):
    return ['.PP', roff(text)]


def header(name, version, date, title):
    return ['.\\" Made by scripts/make_manpages.py; do not edit by hand.',
            f'.TH {name.upper()} 1 "{date}" "{name} {version}" "{title}"']


def program_help(program):
    def run(*args):
        done = subprocess.run([str(program / 'qinghe-cli'), *args], capture_output=True, text=True,
                              env={'PATH': '/usr/bin:/bin', 'HOME': '/nonexistent', 'LANG': 'C.UTF-8'})
        if done.returncode != 0:
            sys.exit(f'qinghe-cli {" ".join(args)} failed ({done.returncode}): {done.stderr.strip()}')
        return done.stdout.rstrip('\n').split('\n')

    overview = run('help')
    subcommands = [l.split()[1] for l in overview if l.startswith('  qinghe-cli ')]
    if not subcommands:
        sys.exit('qinghe-cli help lists no subcommand')
    return overview, subcommands, {sub: run('help', sub) for sub in subcommands}


def cli_page_chinese(overview, subcommands, helps, version, date):
    page = header('qinghe-cli', version, date, '青禾人事档案管理系统')
    page += ['.SH 名称', 'qinghe-cli \\- 青禾人事档案管理系统的命令行程序']
    page += ['.SH 概要'] + block([l.strip() for l in overview if l.startswith('  qinghe-cli ')])
    page += ['.SH 说明'] + block([l for l in overview if not l.startswith('  qinghe-cli ') and not l.startswith('用法')])
    page += ['.SH 子命令']
    for sub in subcommands:
        page += ['.SS ' + sub] + block(helps[sub])
    page += ['.SH 退出码'] + block(['0  完成', '1  失败（原因写在标准错误上）', '2  用法错误'])
    page += ['.SH 示例'] + block(['每天夜里备份、每月初导出一个部门、每个工作日早上',
                                  '把到期提醒发到办公室的邮箱（写在该用户自己的 crontab 中；',
                                  '密码文件只有该用户能读）：', ''] + EXAMPLES)
    page += ['.SH 文件'] + block([
        '~/.local/share/qinghe/persondata.mdb   本用户的档案（第一次打开档案时从安装的空档案复制）',
        '~/.local/share/qinghe/qinghe.ini       本用户的数据库密钥设置',
        '~/.local/share/qinghe/backup/          备份文件夹',
        '/usr/share/qinghe/                      随程序安装的文件'])
    page += ['.SH 环境'] + block(['QINGHE_DATA_DIR  使用这个文件夹作为数据文件夹'])
    page += ['.SH 参见', '.BR qinghe (1)']
    return page


def cli_page_english(subcommands, version, date):
    unknown = [sub for sub in subcommands if sub not in ENGLISH]
    if unknown:
        sys.exit('the English manual page does not describe: ' + ' '.join(unknown))
    page = header('qinghe-cli', version, date, 'Qinghe personnel archive')
    page += ['.SH NAME', 'qinghe-cli \\- command line of the Qinghe personnel archive']
    page += ['.SH SYNOPSIS'] + block(['qinghe-cli ' + ENGLISH[sub][0] for sub in subcommands])
    page += ['.SH DESCRIPTION']
    page += paragraph('Reads and writes the personnel archive of one employer without the window program: '
                      'exports, backups, reports, statistics, imports, the change history and the reminders. '
                      'A subcommand that opens an archive asks for the operator (--operator) and reads the '
                      'password from standard input; it works with that operator\'s permissions. When another '
                      'program holds the archive it waits up to --wait seconds. The program speaks Chinese; '
                      '"qinghe-cli help SUBCOMMAND" explains each option.')
    page += paragraph('--server URI opens an archive on a PostgreSQL server instead of a file; the operator '
                      'connects as their own login role and the server checks the password.')
    page += ['.SH SUBCOMMANDS']
    for sub in subcommands:
        page += ['.TP', '.B ' + roff(sub), roff(ENGLISH[sub][1])]
    page += ['.SH EXIT STATUS'] + block(['0  done', '1  failed (the reason is on standard error)', '2  usage error'])
    page += ['.SH EXAMPLES', 'A nightly backup, a monthly export of one department and the reminders mailed each '
             'weekday morning, in the crontab of the user whose archive it is (the password file readable by '
             'that user only; hr stands for the name of one of the archive\'s operators):'] + block(EXAMPLES_ENGLISH)
    page += ['.SH FILES'] + block([
        '~/.local/share/qinghe/persondata.mdb   the user\'s archive (copied from the installed empty one when first opened)',
        '~/.local/share/qinghe/qinghe.ini       the user\'s database key setting',
        '~/.local/share/qinghe/backup/          the backup folder',
        '/usr/share/qinghe/                      the files installed with the program'])
    page += ['.SH ENVIRONMENT'] + block(['QINGHE_DATA_DIR  use this folder as the data folder'])
    page += ['.SH SEE ALSO', '.BR qinghe (1)']
    return page


def gui_page_chinese(version, date):
    page = header('qinghe', version, date, '青禾人事档案管理系统')
    page += ['.SH 名称', 'qinghe \\- 青禾人事档案管理系统']
    page += ['.SH 概要', '.B qinghe', '[--version | --help]']
    page += ['.SH 说明'] + block([
        '一个单位的人事档案：每位员工一份档案（含照片），',
        '劳动合同、培训、证件、岗位、工资、工伤、请销假、党费等',
        '附属记录，调动、离职和复职，统计图表，启动提醒，',
        '备份与恢复，Excel 导出和导入，报表打印和设计。',
        '所有数据保存在一个加密的数据库文件中。',
        '',
        '在程序中按 F1 打开使用说明。'])
    page += ['.SH 第一次登录'] + block([
        '第一次启动时，程序把随程序安装的空档案复制到本用户的数据文件夹。',
        '登录窗口中选操作员“管理员”，口令 888；登录后请立即用',
        '“系统管理 → 修改口令”改成自己的口令，再在“操作员管理”中',
        '为每位同事添加操作员并设置权限。'])
    page += ['.SH 文件'] + block([
        '~/.local/share/qinghe/persondata.mdb   本用户的档案',
        '~/.local/share/qinghe/qinghe.ini       本用户的数据库密钥设置',
        '~/.local/share/qinghe/backup/          备份文件夹',
        '/usr/share/qinghe/help/index.html      使用说明'])
    page += ['.SH 环境'] + block(['QINGHE_DATA_DIR  使用这个文件夹作为数据文件夹'])
    page += ['.SH 参见', '.BR qinghe\\-cli (1)']
    return page


def gui_page_english(version, date):
    page = header('qinghe', version, date, 'Qinghe personnel archive')
    page += ['.SH NAME', 'qinghe \\- the Qinghe personnel archive']
    page += ['.SH SYNOPSIS', '.B qinghe', '[--version | --help]']
    page += ['.SH DESCRIPTION']
    page += paragraph('The personnel archive of one employer, for the staff who keep its personnel files: one '
                      'record per employee with photo; contracts, training, certificates, posts, salary, injuries, '
                      'leave and party dues; transfers, resignations and reinstatements; statistics and charts, '
                      'start-up reminders, backup and restore, Excel export and import, printable reports with a '
                      'designer, and small tools. All data lives in one encrypted database file per user, or in a '
                      'shared archive on a PostgreSQL server. The program speaks Chinese; F1 opens its manual.')
    page += ['.SH FIRST LOGIN']
    page += paragraph('At the first start the program copies the installed empty archive into the user\'s data '
                      'folder. The login window offers one operator, the system administrator: its password is 888. '
                      'Change it at once (first menu, change password), then add an operator for each colleague and '
                      'tick the commands each may use (operators menu). The Chinese page (man -L zh_CN qinghe) names '
                      'the menus as the program shows them.')
    page += ['.SH OPTIONS'] + block(['--version  print the version', '--help     print a short help'])
    page += ['.SH FILES'] + block([
        '~/.local/share/qinghe/persondata.mdb   the user\'s archive',
        '~/.local/share/qinghe/qinghe.ini       the user\'s database key setting',
        '~/.local/share/qinghe/backup/          the backup folder',
        '/usr/share/qinghe/help/index.html      the manual'])
    page += ['.SH ENVIRONMENT'] + block(['QINGHE_DATA_DIR  use this folder as the data folder'])
    page += ['.SH SEE ALSO', '.BR qinghe\\-cli (1)']
    return page


def write(path, lines, ascii_only=False):
    if ascii_only:
        strange = sorted({c for line in lines for c in line if ord(c) > 126})
        if strange:
            sys.exit(f'{path.name}: the English page must read under the C locale, but holds {"".join(strange)}')
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text('\n'.join(lines) + '\n', encoding='utf-8')


def main():
    program, out, version, date = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
    overview, subcommands, helps = program_help(program)
    write(out / 'qinghe.1', gui_page_english(version, date), ascii_only=True)
    write(out / 'qinghe-cli.1', cli_page_english(subcommands, version, date), ascii_only=True)
    write(out / 'zh_CN' / 'qinghe.1', gui_page_chinese(version, date))
    write(out / 'zh_CN' / 'qinghe-cli.1', cli_page_chinese(overview, subcommands, helps, version, date))


if __name__ == '__main__':
    main()
