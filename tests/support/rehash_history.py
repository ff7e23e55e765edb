#!/usr/bin/python3
"""Rewrites the change history of an archive as someone holding its key could:
changes one entry's new value (or drops the last entry and lowers the head) and
hashes the rest of the chain again, through the sqlcipher shell.

Usage: rehash_history.py ARCHIVE KEY (--rewrite ID VALUE | --drop-last)
"""
import hashlib
import subprocess
import sys

FIELDS = ["at", "operator", "command", "tbl", "rowkey", "BID", "name", "field", "old_value", "new_value"]


def shell(archive, key, sql):
    script = "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\n" % key.replace("'", "''")
    script += sql + "\n"
    done = subprocess.run(["sqlcipher", archive], input=script, capture_output=True, text=True, check=True)
    out = done.stdout.strip()
    lines = [line for line in out.splitlines() if line.strip() and line.strip() != "ok"]
    return "\n".join(lines)


def quoted(text):
    return "NULL" if text is None else "'" + str(text).replace("'", "''") + "'"


def main():
    archive, key, action = sys.argv[1], sys.argv[2], sys.argv[3]
    # Each text as hex: the shell's list output then keeps every byte (line breaks, separators).
    columns = ", ".join("hex(%s)" % f for f in FIELDS)
    rows = []
    for line in shell(archive, key, ".mode list\n.separator |\nselect id, %s, hash from changelog order by id;" % columns).splitlines():
        parts = line.split("|")
        row = {"id": int(parts[0]), "hash": parts[-1]}
        for name, value in zip(FIELDS, parts[1:-1]):
            row[name] = bytes.fromhex(value).decode("utf-8")
        rows.append(row)
    updates = []
    if action == "--drop-last":
        last = rows[-1]["id"]
        updates.append("delete from changelog where id=%d;" % last)
        updates.append("update changelog_head set last_id=%d;" % (last - 1))
    else:
        target, value = int(sys.argv[4]), sys.argv[5]
        previous = ""
        rehashing = False
        for row in rows:
            if row["id"] == target:
                row["new_value"] = value
                rehashing = True
            if rehashing:
                digest = hashlib.sha256(previous.encode())
                for field in [str(row["id"])] + [row[f] for f in FIELDS]:
                    digest.update(b"\x1f" + field.encode("utf-8"))
                row["hash"] = digest.hexdigest()
                updates.append("update changelog set new_value=%s, hash='%s' where id=%d;" %
                               (quoted(row["new_value"]), row["hash"], row["id"]))
            previous = row["hash"]
    shell(archive, key, "begin;\n" + "\n".join(updates) + "\ncommit;")


if __name__ == "__main__":
    main()
