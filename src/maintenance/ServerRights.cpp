/*
 * Decides which PostgreSQL table privileges the archive's operators hold and writes that decision
 * into the server. baseRights lists what the group role of all operators may do, partly from the
 * server's own table list; serverRights lists what each permission tick adds to one operator's
 * role. installServerRights grants the first list at once but only stores the second as rows of
 * qinghe_rights.rights. The SQL function match_operator then reads those rows against an
 * operator's ticks and makes the grants, so a change to the second list reaches a role only after
 * an install followed by a match, the order makeRoles keeps.
 */
#include "ServerRights.h"

#include "Maintenance.h"

#include "admin/PermissionCatalog.h"
#include "codes/CodeTables.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/SqlDialect.h"
#include "personnel/PersonEntryRules.h"
#include "records/RecordKinds.h"

#include <QSet>

namespace qh {

namespace {

// These words go unchanged into the GRANT statements and the rights table. match_operator raises
// an error for a word other than these four, so a new kind of privilege has to be added there as
// well.
const QString kSelect = QStringLiteral("SELECT");
const QString kInsert = QStringLiteral("INSERT");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kDelete = QStringLiteral("DELETE");

// Tables no operator reads whole without a permission that shows them.
const QStringList &gatedTables()
{
    // Built once, on the first call. baseRights looks names up here in lower case, so an entry
    // spelled with capitals would not match, and its table would be granted whole to every
    // operator.
    static const QStringList tables = [] {
        QStringList t;
        for (const RecordKind &kind : recordKinds())
            t << QString::fromLatin1(kind.table);
        t << QStringLiteral("fujian") << QStringLiteral("fujian_part") << QStringLiteral("personchang")
          << QStringLiteral("lzda") << QStringLiteral("fzda") << QStringLiteral("address") << QStringLiteral("daily")
          << QStringLiteral("changelog") << QStringLiteral("operator");
        return t;
    }();
    return tables;
}

// The history's columns every writer reads: the chain's end and who changed a row last.
const QStringList kHistoryHead = {QStringLiteral("id"), QStringLiteral("hash"), QStringLiteral("tbl"),
                                  QStringLiteral("rowkey"), QStringLiteral("operator"), QStringLiteral("at")};

// What removing an employee or changing their number touches in the tables
// that refer to the number (and the scanned documents of the row).
void employeeRecordRights(std::vector<ServerRight> &rights, const QString &permission, const QString &window,
                          const QStringList &privileges)
{
    // The privileges are added to a read of id and bid that each referring table gets in any case.
    // With {kUpdate} a table yields two rows, SELECT (id, bid) and UPDATE (bid); with an empty
    // list it yields the read alone.
    for (const QString &table : referringTables()) {
        // PostgreSQL asks for SELECT on the columns a WHERE clause reads, so an UPDATE or DELETE
        // that picks its rows by bid would fail without this row.
        rights.push_back({permission, window, table, kSelect, {QStringLiteral("id"), QStringLiteral("bid")}});
        // UPDATE is held to bid, so the permission cannot alter the rest of a record. DELETE has
        // no column form in PostgreSQL and goes with an empty column list, which stands for the
        // whole table.
        for (const QString &privilege : privileges)
            rights.push_back({permission, window, table, privilege,
                              privilege == kUpdate ? QStringList{QStringLiteral("bid")} : QStringList()});
    }
}

// Shared by the two permissions that remove an employee. An empty window means the permission's
// own tick is enough; otherwise the window's tick is needed too.
void removalRights(std::vector<ServerRight> &rights, const QString &permission, const QString &window)
{
    rights.push_back({permission, window, QStringLiteral("baseinfo"), kDelete, {}});
    employeeRecordRights(rights, permission, window, {kDelete});
    rights.push_back({permission, window, QStringLiteral("fujian"), kSelect, {QStringLiteral("id"), QStringLiteral("pid")}});
    rights.push_back({permission, window, QStringLiteral("fujian"), kDelete, {}});
}

// A change of employment: its own record added under the next ID, the employee's row changed.
void changeRights(std::vector<ServerRight> &rights, const QString &permission, const QString &table,
                  const QStringList &personnelColumns)
{
    rights.push_back({permission, {}, table, kInsert, {}});
    rights.push_back({permission, {}, table, kSelect, {QStringLiteral("id")}});
    rights.push_back({permission, {}, QStringLiteral("baseinfo"), kUpdate, personnelColumns});
}

// Each row stands by itself: match_operator grants it when its permission, and its window
// permission if it has one, are ticked. Rows only add rights, so their order does not matter and
// two permissions may give the same privilege on one table. Empty columns mean the whole table.
std::vector<ServerRight> makeServerRights()
{
    std::vector<ServerRight> rights;
    // The kinds of dated records: the list reads, its buttons write.
    for (const RecordKind &kind : recordKinds()) {
        // The stem is both the list's own permission and the start of its buttons' names: a stem
        // "x" gives x for reading and x_add, x_edit and x_delete for writing.
        const QString stem = QString::fromLatin1(kind.permission);
        const QString table = QString::fromLatin1(kind.table);
        rights.push_back({stem, {}, table, kSelect, {}});
        // The stem as window permission ties the button to its list: x_add ticked while x is not
        // gives no INSERT. The edit and delete rows work the same way.
        rights.push_back({stem + QStringLiteral("_add"), stem, table, kInsert, {}});
        rights.push_back({stem + QStringLiteral("_edit"), stem, table, kUpdate, {}});
        rights.push_back({stem + QStringLiteral("_delete"), stem, table, kDelete, {}});
        // Adding, editing or deleting a payment can each change which one is last, so all three
        // buttons need to write these two columns of baseinfo, and no others.
        if (kind.hook == RecordHook::PartyDuesChain) {
            // The employee's last payment follows the payments.
            for (const char *suffix : {"_add", "_edit", "_delete"})
                rights.push_back({stem + QLatin1String(suffix), stem, QStringLiteral("baseinfo"), kUpdate,
                                  {QStringLiteral("df_scjfsj"), QStringLiteral("df_ljjfcs")}});
        }
    }
    rights.push_back({QStringLiteral("qingjia_xiaojia"), QStringLiteral("qingjia"), QStringLiteral("qingjia"), kUpdate, {}});
    // Scanned documents and their stored bytes.
    for (const QString &table : {QStringLiteral("fujian"), QStringLiteral("fujian_part")}) {
        rights.push_back({QStringLiteral("fujian"), {}, table, kSelect, {}});
        for (const QString &privilege : {kInsert, kUpdate, kDelete})
            rights.push_back({QStringLiteral("fujian_add"), QStringLiteral("fujian"), table, privilege, {}});
        rights.push_back({QStringLiteral("fujian_delete"), QStringLiteral("fujian"), table, kDelete, {}});
    }
    // The personnel record: a new number is checked against former holders'
    // records, a changed one carried into them.
    rights.push_back({QStringLiteral("addnew"), {}, QStringLiteral("baseinfo"), kInsert, {}});
    // No privileges are passed, so this permits only the look-up of a number in the referring
    // tables, not a change to them.
    employeeRecordRights(rights, QStringLiteral("addnew"), {}, {});
    rights.push_back({QStringLiteral("fromexcel"), {}, QStringLiteral("baseinfo"), kInsert, {}});
    employeeRecordRights(rights, QStringLiteral("fromexcel"), {}, {});
    rights.push_back({QStringLiteral("modify"), {}, QStringLiteral("baseinfo"), kUpdate, {}});
    // Here a changed number is also written into the referring tables, hence UPDATE, which
    // employeeRecordRights narrows to bid.
    employeeRecordRights(rights, QStringLiteral("modify"), {}, {kUpdate});
    removalRights(rights, QStringLiteral("isdelete"), {});
    // The same removal reached from another window: it takes both lizhihistory_delete and
    // lizhihistory, where isdelete above needs only itself.
    removalRights(rights, QStringLiteral("lizhihistory_delete"), QStringLiteral("lizhihistory"));
    rights.push_back({QStringLiteral("jisuangl"), {}, QStringLiteral("baseinfo"), kUpdate,
                      {QStringLiteral("gl"), QStringLiteral("bdwgl")}});
    // Transfers, resignations and reinstatements, and their lists.
    const QStringList post = {QStringLiteral("department"), QStringLiteral("worktype"), QStringLiteral("technical"),
                              QStringLiteral("business")};
    // Each call gives three rows. For lizhi they are INSERT on lzda, SELECT of lzda's id, and
    // UPDATE of baseinfo limited to sflz. A column that such a change newly writes in baseinfo
    // must be added to its list here, or the server refuses the update.
    changeRights(rights, QStringLiteral("diaodong"), QStringLiteral("personchang"), post);
    changeRights(rights, QStringLiteral("lizhi"), QStringLiteral("lzda"), {QStringLiteral("sflz")});
    changeRights(rights, QStringLiteral("fuzhi"), QStringLiteral("fzda"), post + QStringList{QStringLiteral("bid"), QStringLiteral("sflz")});
    // A reinstatement picks the resignation it ends and removes it.
    rights.push_back({QStringLiteral("fuzhi"), {}, QStringLiteral("lzda"), kSelect, {}});
    rights.push_back({QStringLiteral("fuzhi"), {}, QStringLiteral("lzda"), kDelete, {}});
    // The changes above read only the id of their own table, except fuzhi, which reads lzda whole.
    // Seeing the records is the list's permission: diaodongsearch reads personchang, and
    // diaodongsearch_delete deletes from it only with diaodongsearch ticked as well.
    for (const auto &[list, table] : {std::pair{"diaodongsearch", "personchang"}, std::pair{"lizhisearch", "lzda"},
                                      std::pair{"fuzhisearch", "fzda"}}) {
        rights.push_back({QLatin1String(list), {}, QLatin1String(table), kSelect, {}});
        rights.push_back({QLatin1String(list) + QStringLiteral("_delete"), QLatin1String(list), QLatin1String(table), kDelete, {}});
    }
    // Code tables; a renamed value is carried into the rows that hold it.
    for (const CodeTableKind &kind : codeTableKinds()) {
        const QString permission = QString::fromLatin1(kind.permission);
        for (const QString &privilege : {kInsert, kUpdate, kDelete})
            rights.push_back({permission, {}, QLatin1String(kind.table), privilege, {}});
        // A kind without a personnel column has no holder to update, so its permission ends at the
        // code table itself.
        if (kind.personnelColumn) {
            const QString holder = QString::fromLatin1(kind.holderTable);
            const QString column = QString::fromLatin1(kind.personnelColumn).toLower();
            // Finding the rows that hold the old value needs a read. Tables outside gatedTables
            // are already readable through the group role; a gated one gets just id and the column
            // concerned.
            if (gatedTables().contains(holder))
                rights.push_back({permission, {}, holder, kSelect, {QStringLiteral("id"), column}});
            rights.push_back({permission, {}, holder, kUpdate, {column}});
        }
    }
    for (const QString &privilege : {kInsert, kUpdate, kDelete})
        rights.push_back({QStringLiteral("depaset"), {}, QStringLiteral("department_set"), privilege, {}});
    // Settings.
    rights.push_back({QStringLiteral("infoset"), {}, QStringLiteral("baseset"), kUpdate, {}});
    rights.push_back({QStringLiteral("qitaset"), {}, QStringLiteral("baseset"), kUpdate, {}});
    rights.push_back({QStringLiteral("zidingyiset"), {}, QStringLiteral("zdsz"), kUpdate, {}});
    for (const char *permission : {"zidingyiset", "grid_set", "grid_save"})
        rights.push_back({QLatin1String(permission), {}, QStringLiteral("fieldshow"), kUpdate, {}});
    // The note books: their window reads and writes.
    for (const auto &[permission, table] : {std::pair{"tongxunlu", "address"}, std::pair{"richangjishi", "daily"}}) {
        // Both tables are gated, so SELECT has to be among the four; one tick opens the book for
        // reading and writing alike.
        for (const QString &privilege : {kSelect, kInsert, kUpdate, kDelete})
            rights.push_back({QLatin1String(permission), {}, QLatin1String(table), privilege, {}});
    }
    // The history whole; a backup reads everything.
    rights.push_back({QStringLiteral("biangengjilu"), {}, QStringLiteral("changelog"), kSelect, {}});
    rights.push_back({QStringLiteral("datacomp"), {}, QStringLiteral("changelog"), kSelect, {}});
    // The star is no table name: match_operator turns it into a grant on all tables of schema
    // public, gated ones included. Tables created later are not covered until the role is matched
    // again.
    rights.push_back({QStringLiteral("databuckup"), {}, QStringLiteral("*"), kSelect, {}});
    // The backup window keeps the folder last chosen.
    rights.push_back({QStringLiteral("databuckup"), {}, QStringLiteral("baseset"), kUpdate, {QStringLiteral("backpath")}});
    // 数据初始化 empties the records and keeps the history.
    for (const InitialisedTable &t : initialisedTables())
        rights.push_back({QStringLiteral("datastart"), {}, QLatin1String(t.table), kDelete, {}});
    rights.push_back({QStringLiteral("datastart"), {}, QStringLiteral("fujian_part"), kDelete, {}});
    // Columns are brought to lower case because match_operator quotes them, and a quoted name in
    // PostgreSQL is case-sensitive. Table names are not converted here, so they must already be
    // spelled as the server has them.
    for (ServerRight &right : rights) {
        for (QString &column : right.columns)
            column = column.toLower();
        // match_operator uses both names as columns of table operator, where an unknown one would
        // fail in the middle of matching a role. Checking against the catalogue stops the install
        // before any row is stored.
        if (!findPermission(right.permission) || (!right.windowPermission.isEmpty() && !findPermission(right.windowPermission)))
            throw DbError(QStringLiteral("权限“%1”不在权限表中").arg(right.permission));
    }
    return rights;
}

} // namespace

// The list is built on the first call and shared afterwards. If building throws, the static stays
// unset and the next call tries again.
const std::vector<ServerRight> &serverRights()
{
    static const std::vector<ServerRight> rights = makeServerRights();
    return rights;
}

// The list follows the tables the server has now. A table added by a schema step therefore becomes
// readable by every operator unless gatedTables names it.
std::vector<BaseRight> baseRights(Database &server)
{
    std::vector<BaseRight> rights;
    for (const QString &table : server.tableNames()) {
        if (!gatedTables().contains(table.toLower()))
            rights.push_back({table.toLower(), kSelect, {}});
    }
    // Who the operators are and what they may do; never their stored password hashes.
    QStringList operatorColumns;
    // A SELECT on the whole table would include userpass, so the columns are named one by one. A
    // column added to operator later is granted too, unless it is excluded here.
    for (const QString &column : server.columnNames(QStringLiteral("operator"))) {
        if (column.compare(QLatin1String("userpass"), Qt::CaseInsensitive) != 0)
            operatorColumns << column.toLower();
    }
    rights.push_back({QStringLiteral("operator"), kSelect, operatorColumns});
    rights.push_back({QStringLiteral("changelog"), kSelect, kHistoryHead});
    // Appending is all the group may do to the entries: this list gives neither UPDATE nor DELETE
    // on changelog.
    rights.push_back({QStringLiteral("changelog"), kInsert, {}});
    rights.push_back({QStringLiteral("changelog_head"), kUpdate, {}});
    // The start-up reminders count what comes due, whoever logs in.
    rights.push_back({QStringLiteral("ldht"), kSelect,
                      {QStringLiteral("bid"), QStringLiteral("enddate"), QStringLiteral("end1"), QStringLiteral("end2"),
                       QStringLiteral("end3"), QStringLiteral("end4"), QStringLiteral("end5")}});
    rights.push_back({QStringLiteral("zhengjian"), kSelect,
                      {QStringLiteral("bid"), QStringLiteral("z_fu1"), QStringLiteral("z_fu2"), QStringLiteral("z_fu3"),
                       QStringLiteral("z_fu4")}});
    rights.push_back({QStringLiteral("qingjia"), kSelect, {QStringLiteral("bid"), QStringLiteral("xjrq"), QStringLiteral("zt")}});
    rights.push_back({QStringLiteral("fujian"), kSelect, {QStringLiteral("pid"), QStringLiteral("expiry")}});
    // The postcode book has no permission of its own: anyone may keep it.
    for (const QString &privilege : {kInsert, kUpdate, kDelete})
        rights.push_back({QStringLiteral("ybqh"), privilege, {}});
    return rights;
}

namespace {

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << Database::quoteIdentifier(column);
    return quoted.join(QStringLiteral(", "));
}

// Run with the owner's rights for whoever calls it: the role of the operator
// gets exactly what the operator's ticks in table operator give, nothing a
// caller passes (and the role of an operator no longer there, nothing). It
// acts only on the operators' roles.
const char kMatchFunction[] = R"SQL(
CREATE OR REPLACE FUNCTION qinghe_rights.match_operator(role_name text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
  operator_id bigint;
  r record;
  held boolean;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role_name AND NOT rolsuper)
     OR NOT pg_has_role(role_name, 'qinghe_operators', 'MEMBER')
     OR role_name = (SELECT tableowner FROM pg_tables WHERE schemaname = 'public' AND tablename = 'baseinfo') THEN
    RAISE EXCEPTION '“%”不是档案中操作员的角色', role_name;
  END IF;
  EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %I', role_name);
  -- The role of an operator just removed keeps nothing (and can then be dropped).
  SELECT o.id INTO operator_id FROM public.operator o WHERE lower(btrim(o.username)) = role_name;
  IF operator_id IS NULL THEN
    RETURN;
  END IF;
  FOR r IN SELECT permission, window_permission, tbl, privilege, cols FROM qinghe_rights.rights LOOP
    IF r.privilege NOT IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE') THEN
      RAISE EXCEPTION '未知的权限种类“%”', r.privilege;
    END IF;
    EXECUTE format('SELECT coalesce(%I, 0) <> 0 AND coalesce(%I, 0) <> 0 FROM public.operator WHERE id = $1',
                   r.permission, coalesce(r.window_permission, r.permission))
      INTO held USING operator_id;
    IF held THEN
      IF r.tbl = '*' THEN
        EXECUTE format('GRANT %s ON ALL TABLES IN SCHEMA public TO %I', r.privilege, role_name);
      ELSIF r.cols IS NULL THEN
        EXECUTE format('GRANT %s ON public.%I TO %I', r.privilege, r.tbl, role_name);
      ELSE
        EXECUTE format('GRANT %s (%s) ON public.%I TO %I', r.privilege,
                       (SELECT string_agg(quote_ident(c), ', ') FROM unnest(r.cols) c), r.tbl, role_name);
      END IF;
    END IF;
  END LOOP;
END
$body$
)SQL";

} // namespace

// The group role must exist already, which makeRoles sees to. It can be run again on an archive
// that has its rights: what exists is kept or replaced, and grants and rows are cleared before
// they are written. Run it inside a transaction, as makeRoles' callers do, so that operators at
// work never meet the moment between REVOKE and GRANT.
void installServerRights(Database &server)
{
    const QString group = Database::quoteIdentifier(QLatin1String(sql::kServerOperatorsRole));
    // The group's rights: first none, then the base.
    server.execScript(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1; "
                                     "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1")
                          .arg(group));
    // For qingjia this becomes GRANT SELECT with bid, xjrq and zt in brackets; with no columns the
    // brackets are left out and the grant covers the whole table.
    for (const BaseRight &right : baseRights(server)) {
        server.execScript(QStringLiteral("GRANT %1%2 ON %3 TO %4")
                              .arg(right.privilege,
                                   right.columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columnList(right.columns)),
                                   Database::quoteIdentifier(right.table), group));
    }
    // The table of rights lives beside the archive's tables, not among them
    // (a backup copies the archive's tables only).
    server.execScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS qinghe_rights; "
                                     "REVOKE ALL ON SCHEMA qinghe_rights FROM PUBLIC; "
                                     "GRANT USAGE ON SCHEMA qinghe_rights TO %1; "
                                     "CREATE TABLE IF NOT EXISTS qinghe_rights.rights (permission text NOT NULL, "
                                     "window_permission text, tbl text NOT NULL, privilege text NOT NULL, cols text[]); "
                                     "GRANT SELECT ON qinghe_rights.rights TO %1; "
                                     "DELETE FROM qinghe_rights.rights")
                          .arg(group));
    // The script above ended by emptying the table, so after this loop it holds exactly the
    // current list and a right dropped from the program is gone.
    for (const ServerRight &right : serverRights()) {
        // Null carries meaning for match_operator: a null window makes it test the permission's
        // own tick twice, and null cols selects the whole-table grant. An empty array would
        // instead produce a column list with nothing in it. Columns travel as one text, "gl,bdwgl"
        // becoming an array of two, so a column name must not contain a comma.
        server.exec(QStringLiteral("insert into qinghe_rights.rights (permission, window_permission, tbl, privilege, cols) "
                                   "values (?, ?, ?, ?, string_to_array(?, ','))"),
                    {right.permission, right.windowPermission.isEmpty() ? QVariant() : QVariant(right.windowPermission),
                     right.table, right.privilege,
                     right.columns.isEmpty() ? QVariant() : QVariant(right.columns.join(QLatin1Char(',')))});
    }
    server.execScript(QString::fromLatin1(kMatchFunction));
    // PostgreSQL lets everyone execute a new function by default. This one runs with its owner's
    // rights, so the default is withdrawn and only the operators' group may call it.
    server.execScript(QStringLiteral("REVOKE ALL ON FUNCTION qinghe_rights.match_operator(text) FROM PUBLIC; "
                                     "GRANT EXECUTE ON FUNCTION qinghe_rights.match_operator(text) TO %1")
                          .arg(group));
}

} // namespace qh
