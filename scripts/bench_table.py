#!/usr/bin/python3
"""Runs the benchmarks and prints every ratio in one table: operation, floor,
ours, ours / floor and the target for it.

    scripts/bench_table.py BUILD_DIR ARCHIVE [--repetitions N] [--key KEY]

ARCHIVE is a generated archive with a change history and scanned documents
(build/bench/qinghe-gen 100000 FILE --documents 2000 --history 200000); the data
benchmarks and the command-line backup and restore run on copies of it, and the
run leaves nothing behind in the build folder. The
figures are medians of N runs (3 by default); the data, import and export
benchmarks run each in a process of their own, in turns, and their ratios are the
medians of the rounds' ratios. Nothing passes or fails: the
table only says where each operation stands.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# (operation, benchmark program, floor benchmark, our benchmark, target ratio or None);
# a floor of several benchmarks joined by "+" is the sum of their times, and a
# floor written "program:benchmark" is run by that other program.
PAIRS = [
    ("主表格载入", "bench_data", "BM_PersonnelSelect_Floor", "BM_LoadPersonnelList", 1.2),
    ("部门筛选", "bench_data", "BM_FilterDepartment_Floor", "BM_FilterDepartment", None),
    ("按姓名排序", "bench_data", "BM_SortByName_Floor", "BM_SortByName", 2.0),
    ("点击列头按姓名排序", "bench_data", "BM_SortByName_Floor", "BM_TitleClickByName", 2.0),
    ("按出生日期排序", "bench_data", "BM_SortByBirthDate_Floor", "BM_SortByBirthDate", 2.0),
    ("十三项统计（对一遍直接读取并计数）", "bench_data", "BM_Statistics_Floor", "BM_Statistics", None),
    ("年龄统计", "bench_data", "BM_AgeStatistic_Floor", "BM_AgeStatistic", 1.5),
    ("姓名模糊查询", "bench_data", "BM_SearchFuzzyName_Floor", "BM_SearchFuzzyName", None),
    ("五个条件查询", "bench_data", "BM_SearchFiveCriteria_Floor", "BM_SearchFiveCriteria", None),
    ("劳动合同列表", "bench_data", "BM_ContractList_Floor", "BM_ContractList", None),
    ("保存一条附属记录（含变更记录）", "bench_data", "BM_SideRecordSave_Floor", "BM_SideRecordSave", None),
    ("删除 100 名员工", "bench_data", "BM_Delete100_Floor", "BM_Delete100", 1.5),
    ("重新计算工龄（对直接读取并只改变化的行）", "bench_data", "BM_RecomputeSeniority_Floor", "BM_RecomputeSeniority", None),
    ("导入 10000 行 .xlsx（对读一遍 + 直接插入）", "bench_import",
     "BM_ReadXlsxSheet/10000/iterations:3+BM_ImportFloor_BareInsert/10000/iterations:3",
     "BM_ImportXlsx/10000/iterations:3", 1.5),
    ("导入 10000 行 .xls（对读一遍 + 直接插入）", "bench_import",
     "BM_ReadXlsSheet/10000/iterations:3+BM_ImportFloor_BareInsert/10000/iterations:3",
     "BM_ImportXls/10000/iterations:3", 1.5),
    ("导入 10000 行工资收入（对读一遍 + 直接插入）", "bench_import",
     "BM_ReadSalarySheet/10000/iterations:3+BM_SalaryFloor_BareInsert/10000/iterations:3",
     "BM_ImportSalaries/10000/iterations:3", 1.5),
    ("导出人员列表", "bench_export", "BM_ExportFloor_BareLibxlsxwriter/iterations:2",
     "BM_ExportPersonnelList/iterations:2", 1.0),
    ("统计窗口（按部门）", "bench_windows", "BM_StatisticsByDepartment_Floor", "BM_StatisticsWindowByDepartment", None),
    ("登录回车到首屏（对口令核对 + 一屏直接读取）", "bench_windows", "BM_LoginFirstScreenWithPassword_Floor",
     "BM_LoginToFirstRows/iterations:3/manual_time", 1.2),
    ("窗口中保存一条劳动合同（对规则层保存，列表打开）", "bench_windows", "bench_data:BM_SideRecordSave",
     "BM_SideRecordSaveInWindow/iterations:20/manual_time", None),
    ("窗口中导出劳动合同列表（对直接导出）", "bench_windows", "BM_ContractExport_Floor/iterations:1",
     "BM_ContractExportThroughWindow/iterations:1", None),
    # The same work on a copy of the archive on a throw-away PostgreSQL server
    # over a Unix socket, against bare libpq (and pg_dump, pg_restore).
    ("服务器：主表格载入", "bench_server", "BM_ServerPersonnelList_Floor", "BM_ServerPersonnelList", 1.2),
    ("服务器：保存一条附属记录（含变更记录，对一次插入）", "bench_server", "BM_ServerSideRecordSave_Floor/iterations:4000",
     "BM_ServerSideRecordSave/iterations:4000", 3.0),
    ("服务器：两位同事同时写入时保存一条附属记录（对一次插入）", "bench_server", "BM_ServerSideRecordSave_Floor/iterations:4000",
     "BM_ServerSideRecordSaveWhileTwoOthersWrite/iterations:2000", None),
    ("服务器：两位同事同时写入时主表格载入", "bench_server", "BM_ServerPersonnelList_Floor",
     "BM_ServerPersonnelListWhileTwoOthersWrite", None),
    ("服务器：十三项统计", "bench_server", "BM_ServerStatistics_Floor", "BM_ServerStatistics", 1.2),
    ("服务器：导出人员列表", "bench_server", "BM_ServerExport_Floor/iterations:2", "BM_ServerExport/iterations:2", 1.2),
    ("服务器：数据备份（对 pg_dump -Fc -Z0）", "bench_server", "BM_ServerBackup_Floor/iterations:1",
     "BM_ServerBackup/iterations:1", 2.0),
    ("服务器：数据备份（对裸 libpq 与 sqlite3 写同样的加密文件）", "bench_server",
     "BM_ServerBackup_FloorEncryptedFile/iterations:1", "BM_ServerBackup/iterations:1", None),
    ("服务器：数据恢复（对 pg_restore）", "bench_server", "BM_ServerRestore_Floor/iterations:1",
     "BM_ServerRestore/iterations:1", 2.0),
]

# List windows from their creation to the first paint of their rows, against
# a time (ms) and not a floor.
FIRST_SCREEN_MS = 200.0
FIRST_SCREENS = [("列表窗口首屏：" + caption, "bench_windows", "BM_ListWindowFirstScreen/%s/iterations:3/manual_time" % name)
                 for caption, name in [("劳动合同", "ldht"), ("培训", "peixun"), ("证件", "zhengjian"),
                                       ("岗位", "gangwei"), ("工资", "gongzi"), ("工伤", "gongshang"),
                                       ("请销假", "qingjia"), ("党费", "dfgl"), ("离职员工", "lizhi_history"),
                                       ("复职", "fuzhi"), ("变更记录", "changelog"), ("生日", "birthday"),
                                       ("证件到期", "docexpiry"), ("选择员工", "picker"),
                                       ("邮政编码", "postcodes")]]


# Programs whose benchmarks keep nothing from one to the next: each benchmark
# runs alone in a process of its own, all of them in turn, round after round,
# and a ratio is the median of the rounds' ratios. In one process, one
# benchmark inherits the memory and caches the one before left (the main list
# read after a sort read 1.1x or 1.5x its floor, by the draw), and a slow
# minute of a shared machine falls on one side only.
IN_TURNS = {"bench_data", "bench_import", "bench_export"}
# Seconds each run of these programs' benchmarks lasts at least: a list read
# once in half a second is one sample, and one slow second then decides it.
MIN_TIME = {"bench_data": 2.0}


def floor_part(part, program):
    """(program, benchmark) of one floor part: "bench_x:BM_y" names its own program."""
    head, colon, name = part.partition(":")
    if colon and head.startswith("bench_") and "/" not in head:
        return head, name
    return program, part


def benchmark_command(build, program, pattern):
    command = [os.path.join(build, "bench", program), "--benchmark_filter=" + pattern, "--benchmark_format=json"]
    if program in MIN_TIME:
        command.append("--benchmark_min_time=%g" % MIN_TIME[program])
    return command


def milliseconds(b):
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]


def run_output(command, archive):
    env = dict(os.environ, QH_BENCH_ARCHIVE=archive, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def run_in_turns(build, program, names, archive, rounds):
    """Real times (ms) of each named benchmark, one per round, each run alone."""
    samples = {name: [] for name in names}
    for _ in range(rounds):
        for name in names:
            found = [milliseconds(b) for b in run_output(benchmark_command(build, program, "^%s$" % re.escape(name)), archive)
                     if b["run_name"] == name]
            samples[name].append(found[0])
    return samples


def run_benchmarks(build, program, names, archive, repetitions):
    """Real times (ms) of each repetition of the named benchmarks, run in one process."""
    pattern = "^(" + "|".join(re.escape(n.split("/")[0]) for n in names) + ")(/|$)"
    command = benchmark_command(build, program, pattern) + ["--benchmark_repetitions=%d" % repetitions]
    samples = {}
    for b in run_output(command, archive):
        if b.get("run_type") == "iteration":
            samples.setdefault(b["run_name"], []).append(milliseconds(b))
    return samples


def timed(command, stdin=None):
    start = time.perf_counter()
    subprocess.run(command, input=stdin, check=True, capture_output=True, text=True)
    return (time.perf_counter() - start) * 1000.0


def integrity_check(archive, key):
    script = "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\nPRAGMA integrity_check;\n" % key.replace("'", "''")
    return timed(["sqlcipher", archive], script)


def command_line_rows(build, archive, repetitions, key):
    """Backup against cp; restore against the engine's own integrity check
    (through its shell, under the archive's key) and three copies."""
    cli = os.path.join(build, "app", "qinghe-cli")
    rows = []
    with tempfile.TemporaryDirectory() as work:
        live = os.path.join(work, "live.mdb")
        shutil.copyfile(archive, live)
        backups, copies, synced_copies, logins, restores, checks = [], [], [], [], [], []
        for i in range(repetitions):
            folder = os.path.join(work, "backup%d" % i)
            # The program's start, the archive's opening and the operator's
            # Argon2id check, with a command that then reads one index entry.
            logins.append(timed([cli, "history", "--operator", "管理员", "--db", live, "--employee", "没有这个人"], "888\n"))
            backups.append(timed([cli, "backup", "--operator", "管理员", "--db", live, folder], "888\n"))
            copies.append(timed(["cp", live, os.path.join(work, "copy.mdb")]))
            synced_copies.append(timed(["sh", "-c", 'cp "$1" "$2" && sync "$2"', "cp", live,
                                        os.path.join(work, "copy.mdb")]))
            copy = os.path.join(folder, os.listdir(folder)[0])
            restores.append(timed([cli, "restore", "--operator", "管理员", "--db", live, copy], "888\n"))
            checks.append(integrity_check(copy, key))
        cp = statistics.median(copies)
        backup = statistics.median(backups)
        login = statistics.median(logins)
        rows.append(("qinghe-cli backup（对 cp）", cp, backup, None, None))
        # A backup must be on the disk before it counts: against a copy that is too.
        rows.append(("qinghe-cli backup 除去登录（对 cp）", cp, backup - login, 2.0, None))
        rows.append(("qinghe-cli backup 除去登录（对 cp + sync）", statistics.median(synced_copies), backup - login, 2.0,
                     None))
        rows.append(("qinghe-cli restore（对完整性检查 + 3 次复制）", statistics.median(checks) + 3 * cp,
                     statistics.median(restores), 1.0, None))
    return rows


DEFAULT_KEY = "kqvm_402"


def count_rows(archive, key, table):
    """Rows of a table of the encrypted archive, through the engine's shell."""
    script = "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\nselect count(*) from %s;\n" % (key.replace("'", "''"), table)
    out = subprocess.run(["sqlcipher", archive], input=script, check=True, capture_output=True, text=True).stdout
    return int(out.strip().splitlines()[-1])


def files_under(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        found.update(os.path.join(parent, name) for name in names)
    return found


def shown(ms):
    """A time with the digits that say something: 0.084, 12.3, 5041.6."""
    return "%.3f" % ms if ms < 1.0 else "%.1f" % ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("archive")
    parser.add_argument("--repetitions", type=int, default=3)
    # The program's default key (a generated archive's), unless the archive has its own.
    parser.add_argument("--key", default=os.environ.get("QH_ARCHIVE_KEY", DEFAULT_KEY),
                        help="the archive's key, for the engine's integrity check as the restore's floor")
    parser.add_argument("--only", default="",
                        help="comma-separated parts of operation names: only those rows "
                             "(\"qinghe-cli\" for backup and restore), e.g. for the figures at other sizes")
    args = parser.parse_args()
    wanted = [part for part in args.only.split(",") if part]

    def kept(operation):
        return not wanted or any(part in operation for part in wanted)

    # Windows over the history and the documents are measured on archives that have them.
    for table, option in (("changelog", "--history"), ("fujian", "--documents")):
        if count_rows(args.archive, args.key, table) == 0:
            sys.exit("%s: the archive has no %s rows; generate it with build/bench/qinghe-gen N FILE "
                     "--documents 2000 --history 200000 (%s)" % (args.archive, table, option))
    before = files_under(args.build)
    PAIRS[:] = [pair for pair in PAIRS if kept(pair[0])]
    FIRST_SCREENS[:] = [screen for screen in FIRST_SCREENS if kept(screen[0])]
    rows = []
    with tempfile.TemporaryDirectory() as work:
        # The data benchmarks write (saves, deletions): they work on a copy.
        archive = os.path.join(work, "bench.mdb")
        shutil.copyfile(args.archive, archive)
        programs = {}
        for _, program, floor, ours, _ in PAIRS:
            programs.setdefault(program, set()).add(ours)
            for part in floor.split("+"):
                runner, name = floor_part(part, program)
                programs.setdefault(runner, set()).add(name)
        for _, program, ours in FIRST_SCREENS:
            programs.setdefault(program, set()).add(ours)
        samples = {}
        for program, names in programs.items():
            print("running %s ..." % program, file=sys.stderr)
            run = run_in_turns if program in IN_TURNS else run_benchmarks
            samples.update(run(args.build, program, sorted(names), archive, args.repetitions))
        for operation, program, floor, ours, target in PAIRS:
            parts = [floor_part(part, program) for part in floor.split("+")]
            if not all(name in samples for _, name in parts) or ours not in samples:
                continue
            floors = [sum(times) for times in zip(*(samples[name] for _, name in parts))]
            floor_ms, ours_ms = statistics.median(floors), statistics.median(samples[ours])
            in_turns = program in IN_TURNS and all(runner == program for runner, _ in parts)
            ratio = statistics.median(o / f for o, f in zip(samples[ours], floors)) if in_turns else None
            rows.append((operation, floor_ms, ours_ms, target, ratio))
        for operation, _, ours in FIRST_SCREENS:
            if ours in samples:
                rows.append((operation, None, statistics.median(samples[ours]), FIRST_SCREEN_MS, None))
    if kept("qinghe-cli"):
        print("running qinghe-cli backup and restore ...", file=sys.stderr)
        rows += command_line_rows(args.build, args.archive, args.repetitions, args.key)

    left = sorted(files_under(args.build) - before)
    if left:
        sys.exit("the run left files in the build folder: " + ", ".join(left))
    print("| 操作 | 下限 (ms) | 本系统 (ms) | 比值 | 目标 |")
    print("|---|---:|---:|---:|---:|")
    for operation, floor, ours, target, ratio in rows:
        if floor is None:  # a time to keep within, not a ratio
            print("| %s | — | %.1f | — | ≤ %.0f ms |" % (operation, ours, target))
            continue
        if ratio is None:  # measured apart: the ratio of the medians
            ratio = ours / floor if floor > 0 else float("nan")
        print("| %s | %s | %s | %.2f× | %s |" % (operation, shown(floor), shown(ours), ratio,
                                                    "≤ %.1f×" % target if target else "—"))


if __name__ == "__main__":
    main()
