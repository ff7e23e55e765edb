-- Tables of persondata.mdb. Dates are text yyyy-MM-dd, yes/no values 1/0.
-- The application never creates tables; this file and seed.sql build the delivered file.

-- Personnel records, current (sflz=0) and former (sflz=1).
CREATE TABLE baseinfo (
  id INTEGER PRIMARY KEY,
  BID TEXT,
  Name TEXT,
  Cym TEXT,
  Sex TEXT,
  Nation TEXT,
  BirthDate TEXT,
  NativePlace TEXT,
  Polity TEXT,
  PolityDate TEXT,
  Marriage TEXT,
  Address TEXT,
  Hukou TEXT,
  Literacy TEXT,
  Specialty TEXT,
  School TEXT,
  Bysj TEXT,
  CodeID TEXT,
  Phone1 TEXT,
  Mobile TEXT,
  Email TEXT,
  Interest TEXT,
  JobDate TEXT,
  gl INTEGER,
  EmployDate TEXT,
  bdwgl INTEGER,
  Hkgk TEXT,
  hkgksj TEXT,
  hkqcsj TEXT,
  WorkType TEXT,
  Department TEXT,
  Technical TEXT,
  TechnicalDate TEXT,
  Business TEXT,
  BusinessDate TEXT,
  zzdjqk TEXT,
  jhsyqk TEXT,
  ndkhqk TEXT,
  Gongzi TEXT,
  Yiliao TEXT,
  Yanglao TEXT,
  Zhufang TEXT,
  grjl TEXT,
  jtcy TEXT,
  xljy TEXT,
  jckh TEXT,
  gzjl TEXT,
  dah TEXT,
  reguser TEXT,
  regdate TEXT,
  p_type TEXT,
  sflz INTEGER NOT NULL DEFAULT 0,
  df_scjfsj TEXT,
  df_ljjfcs INTEGER,
  -- Last, so that reading the other columns never walks the photo's overflow pages.
  photo BLOB
);

-- The eight kinds of side records, tied to an employee by BID.
CREATE TABLE ldht (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  StartDate TEXT,
  EndDate TEXT,
  Start1 TEXT,
  Start2 TEXT,
  Start3 TEXT,
  Start4 TEXT,
  Start5 TEXT,
  End1 TEXT,
  End2 TEXT,
  End3 TEXT,
  End4 TEXT,
  End5 TEXT,
  Cizhi TEXT
);
CREATE TABLE peixun (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Px_Name TEXT,
  Px_StartDate TEXT,
  Px_EndDate TEXT,
  Px_Score TEXT,
  Px_Money NUMERIC NOT NULL DEFAULT 0,
  Px_Memo TEXT
);
CREATE TABLE zhengjian (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Z_Name TEXT,
  Z_ID TEXT,
  Z_Limit TEXT,
  Z_Fa TEXT,
  Z_Fu1 TEXT,
  Z_Fu2 TEXT,
  Z_Fu3 TEXT,
  Z_Fu4 TEXT,
  Z_GL TEXT
);
CREATE TABLE gangwei (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  G_XinZhi TEXT,
  G_Date TEXT,
  G_Shuming TEXT,
  G_Memo TEXT
);
CREATE TABLE gongzi (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Gz1 NUMERIC NOT NULL DEFAULT 0,
  Gz2 NUMERIC NOT NULL DEFAULT 0,
  Gz3 NUMERIC NOT NULL DEFAULT 0,
  Gz4 NUMERIC NOT NULL DEFAULT 0,
  Gz5 NUMERIC NOT NULL DEFAULT 0,
  Gz6 NUMERIC NOT NULL DEFAULT 0,
  Gz7 NUMERIC NOT NULL DEFAULT 0,
  Gz8 NUMERIC NOT NULL DEFAULT 0,
  Gz9 NUMERIC NOT NULL DEFAULT 0,
  Gz10 NUMERIC NOT NULL DEFAULT 0,
  Gz11 NUMERIC NOT NULL DEFAULT 0,
  Gz12 NUMERIC NOT NULL DEFAULT 0
);
CREATE TABLE gongshang (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Shang_Date TEXT,
  Shang_Degree TEXT,
  Xiuyang_Date TEXT,
  Hui_Degree TEXT,
  SG_Date TEXT
);
CREATE TABLE qingjia (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Qjrq TEXT,
  Qjts INTEGER,
  Yuanyin TEXT,
  Pizhunren TEXT,
  Xjrq TEXT,
  Zt TEXT
);
CREATE TABLE dfgl (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  JF_StartDate TEXT,
  JF_EndDate TEXT,
  JF_Money NUMERIC NOT NULL DEFAULT 0,
  Pre_Jfsj TEXT,
  Ljjfcs INTEGER,
  Bz TEXT
);

-- Personnel changes: transfers, resignations, reinstatements.
CREATE TABLE personchang (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  ChangDate TEXT,
  OldDeaPart TEXT,
  NewDeaPart TEXT,
  OldWorkType TEXT,
  NewWorkType TEXT,
  OldTech TEXT,
  NewTech TEXT,
  OldBuss TEXT,
  NewBuss TEXT,
  Operator TEXT,
  Memo TEXT
);
CREATE TABLE lzda (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  LZ_Date TEXT,
  LZ_Dept1 TEXT,
  LZ_GZ TEXT,
  LZ_ZW TEXT,
  LZ_ZC TEXT,
  LZ_YY TEXT,
  LZ_Reg TEXT
);
CREATE TABLE fzda (
  ID INTEGER PRIMARY KEY,
  BID TEXT,
  Lz_Date TEXT,
  Lz_Dept1 TEXT,
  Lz_WorkType TEXT,
  Lz_Zw TEXT,
  Lz_Zc TEXT,
  Lz_Reson TEXT,
  LZ_Reg TEXT,
  Fz_Dept1 TEXT,
  Fz_WorkType TEXT,
  Fz_Zc TEXT,
  Fz_Zw TEXT,
  Fz_Date TEXT,
  Fz_Reson TEXT,
  Fz_Reg TEXT
);

-- The nine flat code tables.
CREATE TABLE nation_set (
  id INTEGER PRIMARY KEY,
  nation TEXT
);
CREATE TABLE marriage_set (
  id INTEGER PRIMARY KEY,
  hyzk TEXT
);
CREATE TABLE polity_set (
  id INTEGER PRIMARY KEY,
  polity TEXT
);
CREATE TABLE literacy_set (
  id INTEGER PRIMARY KEY,
  literacy TEXT
);
CREATE TABLE specialty_set (
  id INTEGER PRIMARY KEY,
  specialty TEXT
);
CREATE TABLE ligang_set (
  id INTEGER PRIMARY KEY,
  ligang TEXT
);
CREATE TABLE technical_set (
  id INTEGER PRIMARY KEY,
  technical TEXT
);
CREATE TABLE business_set (
  id INTEGER PRIMARY KEY,
  business TEXT
);
CREATE TABLE worktype_set (
  id INTEGER PRIMARY KEY,
  worktype TEXT
);

-- The department tree; department_bak is the path key parent/name.
CREATE TABLE department_set (
  id INTEGER PRIMARY KEY,
  pid INTEGER NOT NULL DEFAULT 0,
  department TEXT,
  department_bak TEXT,
  haschild INTEGER NOT NULL DEFAULT 0
);

-- Tools.
CREATE TABLE address (
  id INTEGER PRIMARY KEY,
  name TEXT,
  sex TEXT,
  OfficePhone TEXT,
  HomePhone TEXT,
  MobilePhone TEXT,
  OICQ TEXT,
  Email TEXT,
  Memo TEXT
);
CREATE TABLE daily (
  id INTEGER PRIMARY KEY,
  DailyDate TEXT,
  DailyType TEXT,
  DailyTitle TEXT,
  Memo TEXT
);
CREATE TABLE ybqh (
  id INTEGER PRIMARY KEY,
  province TEXT,
  city TEXT,
  tel_id TEXT,
  post_id TEXT
);

-- Operators: userpass holds a salted Argon2id hash; one yes/no column per gated command.
CREATE TABLE operator (
  id INTEGER PRIMARY KEY,
  username TEXT,
  userpass TEXT,
  likai INTEGER NOT NULL DEFAULT 0,
  relogin INTEGER NOT NULL DEFAULT 0,
  modifypass INTEGER NOT NULL DEFAULT 0,
  addordeloper INTEGER NOT NULL DEFAULT 0,
  quanxianset INTEGER NOT NULL DEFAULT 0,
  infoset INTEGER NOT NULL DEFAULT 0,
  zidingyiset INTEGER NOT NULL DEFAULT 0,
  qitaset INTEGER NOT NULL DEFAULT 0,
  birthalert INTEGER NOT NULL DEFAULT 0,
  grid_set INTEGER NOT NULL DEFAULT 0,
  grid_save INTEGER NOT NULL DEFAULT 0,
  biangengjilu INTEGER NOT NULL DEFAULT 0,
  nationset INTEGER NOT NULL DEFAULT 0,
  marrset INTEGER NOT NULL DEFAULT 0,
  zhengset INTEGER NOT NULL DEFAULT 0,
  wengset INTEGER NOT NULL DEFAULT 0,
  zhuanyeset INTEGER NOT NULL DEFAULT 0,
  lizhiset INTEGER NOT NULL DEFAULT 0,
  techset INTEGER NOT NULL DEFAULT 0,
  bussset INTEGER NOT NULL DEFAULT 0,
  workset INTEGER NOT NULL DEFAULT 0,
  depaset INTEGER NOT NULL DEFAULT 0,
  fujianset INTEGER NOT NULL DEFAULT 0,
  addnew INTEGER NOT NULL DEFAULT 0,
  modify INTEGER NOT NULL DEFAULT 0,
  modify_edit_report INTEGER NOT NULL DEFAULT 0,
  isdelete INTEGER NOT NULL DEFAULT 0,
  printinfo INTEGER NOT NULL DEFAULT 0,
  searchinfo INTEGER NOT NULL DEFAULT 0,
  export INTEGER NOT NULL DEFAULT 0,
  fromexcel INTEGER NOT NULL DEFAULT 0,
  jisuangl INTEGER NOT NULL DEFAULT 0,
  hetong INTEGER NOT NULL DEFAULT 0,
  hetong_add INTEGER NOT NULL DEFAULT 0,
  hetong_edit INTEGER NOT NULL DEFAULT 0,
  hetong_delete INTEGER NOT NULL DEFAULT 0,
  hetong_edit_report INTEGER NOT NULL DEFAULT 0,
  pexun INTEGER NOT NULL DEFAULT 0,
  pexun_add INTEGER NOT NULL DEFAULT 0,
  pexun_edit INTEGER NOT NULL DEFAULT 0,
  pexun_delete INTEGER NOT NULL DEFAULT 0,
  pexun_edit_report INTEGER NOT NULL DEFAULT 0,
  zhengjian INTEGER NOT NULL DEFAULT 0,
  zhengjian_add INTEGER NOT NULL DEFAULT 0,
  zhengjian_edit INTEGER NOT NULL DEFAULT 0,
  zhengjian_delete INTEGER NOT NULL DEFAULT 0,
  zhengjian_edit_report INTEGER NOT NULL DEFAULT 0,
  gangwei INTEGER NOT NULL DEFAULT 0,
  gangwei_add INTEGER NOT NULL DEFAULT 0,
  gangwei_edit INTEGER NOT NULL DEFAULT 0,
  gangwei_delete INTEGER NOT NULL DEFAULT 0,
  gangwei_edit_report INTEGER NOT NULL DEFAULT 0,
  gongzi INTEGER NOT NULL DEFAULT 0,
  gongzi_add INTEGER NOT NULL DEFAULT 0,
  gongzi_edit INTEGER NOT NULL DEFAULT 0,
  gongzi_delete INTEGER NOT NULL DEFAULT 0,
  gongzi_edit_report INTEGER NOT NULL DEFAULT 0,
  gongshang INTEGER NOT NULL DEFAULT 0,
  gongshang_add INTEGER NOT NULL DEFAULT 0,
  gongshang_edit INTEGER NOT NULL DEFAULT 0,
  gongshang_delete INTEGER NOT NULL DEFAULT 0,
  gongshang_edit_report INTEGER NOT NULL DEFAULT 0,
  qingjia INTEGER NOT NULL DEFAULT 0,
  qingjia_add INTEGER NOT NULL DEFAULT 0,
  qingjia_edit INTEGER NOT NULL DEFAULT 0,
  qingjia_delete INTEGER NOT NULL DEFAULT 0,
  qingjia_xiaojia INTEGER NOT NULL DEFAULT 0,
  qingjia_edit_report INTEGER NOT NULL DEFAULT 0,
  dangfei INTEGER NOT NULL DEFAULT 0,
  dangfei_add INTEGER NOT NULL DEFAULT 0,
  dangfei_edit INTEGER NOT NULL DEFAULT 0,
  dangfei_delete INTEGER NOT NULL DEFAULT 0,
  dangfei_edit_report INTEGER NOT NULL DEFAULT 0,
  fujian INTEGER NOT NULL DEFAULT 0,
  fujian_add INTEGER NOT NULL DEFAULT 0,
  fujian_delete INTEGER NOT NULL DEFAULT 0,
  diaodong INTEGER NOT NULL DEFAULT 0,
  diaodongsearch INTEGER NOT NULL DEFAULT 0,
  diaodongsearch_delete INTEGER NOT NULL DEFAULT 0,
  diaodongsearch_edit_report INTEGER NOT NULL DEFAULT 0,
  lizhi INTEGER NOT NULL DEFAULT 0,
  lizhisearch INTEGER NOT NULL DEFAULT 0,
  lizhisearch_delete INTEGER NOT NULL DEFAULT 0,
  lizhisearch_edit_report INTEGER NOT NULL DEFAULT 0,
  lizhihistory INTEGER NOT NULL DEFAULT 0,
  lizhihistory_delete INTEGER NOT NULL DEFAULT 0,
  lizhihistory_edit_report INTEGER NOT NULL DEFAULT 0,
  fuzhi INTEGER NOT NULL DEFAULT 0,
  fuzhisearch INTEGER NOT NULL DEFAULT 0,
  fuzhisearch_delete INTEGER NOT NULL DEFAULT 0,
  fuzhisearch_edit_report INTEGER NOT NULL DEFAULT 0,
  depatong INTEGER NOT NULL DEFAULT 0,
  techtong INTEGER NOT NULL DEFAULT 0,
  busstong INTEGER NOT NULL DEFAULT 0,
  worktong INTEGER NOT NULL DEFAULT 0,
  zhengtong INTEGER NOT NULL DEFAULT 0,
  marrtong INTEGER NOT NULL DEFAULT 0,
  wengtong INTEGER NOT NULL DEFAULT 0,
  zhuanyetong INTEGER NOT NULL DEFAULT 0,
  sextong INTEGER NOT NULL DEFAULT 0,
  nationtong INTEGER NOT NULL DEFAULT 0,
  agetong INTEGER NOT NULL DEFAULT 0,
  gonglintong INTEGER NOT NULL DEFAULT 0,
  zonggonglintong INTEGER NOT NULL DEFAULT 0,
  databuckup INTEGER NOT NULL DEFAULT 0,
  datarestore INTEGER NOT NULL DEFAULT 0,
  datacomp INTEGER NOT NULL DEFAULT 0,
  datastart INTEGER NOT NULL DEFAULT 0,
  tongxunlu INTEGER NOT NULL DEFAULT 0,
  richangjishi INTEGER NOT NULL DEFAULT 0
);

-- The single settings row.
CREATE TABLE baseset (
  Title TEXT,
  fr TEXT,
  yx TEXT,
  dh TEXT,
  cz TEXT,
  dz TEXT,
  jj TEXT,
  left_width INTEGER,
  IsBirth INTEGER,
  AlerDays INTEGER,
  IsExit INTEGER,
  ishetong INTEGER,
  alerhetong INTEGER,
  iszhen INTEGER,
  alerzhen INTEGER,
  isjia INTEGER,
  alerjia INTEGER,
  BackPath TEXT,
  PicPath TEXT,
  id_length INTEGER,
  isadd INTEGER
);

-- Custom captions of personnel items, and the personnel grid columns.
CREATE TABLE zdsz (
  id INTEGER PRIMARY KEY,
  biao TEXT,
  zd TEXT,
  zd_name TEXT,
  old_name TEXT,
  sg INTEGER,
  sm TEXT
);
CREATE TABLE fieldshow (
  id INTEGER PRIMARY KEY,
  table_name TEXT,
  field_name TEXT COLLATE NOCASE,
  f_name TEXT,
  f_width INTEGER,
  index_id INTEGER,
  is_show INTEGER
);

-- Look-ups by personnel number and the current-employee list.
CREATE INDEX idx_dfgl_bid ON dfgl(BID);
CREATE INDEX idx_fzda_bid ON fzda(BID);
CREATE INDEX idx_gangwei_bid ON gangwei(BID);
CREATE INDEX idx_gongshang_bid ON gongshang(BID);
CREATE INDEX idx_gongzi_bid ON gongzi(BID);
CREATE INDEX idx_ldht_bid ON ldht(BID);
CREATE INDEX idx_lzda_bid ON lzda(BID);
CREATE INDEX idx_peixun_bid ON peixun(BID);
CREATE INDEX idx_personchang_bid ON personchang(BID);
CREATE INDEX idx_qingjia_bid ON qingjia(BID);
CREATE INDEX idx_zhengjian_bid ON zhengjian(BID);
CREATE INDEX idx_baseinfo_sflz_id ON baseinfo(sflz, id);
-- By number; the status and key after it let a record find its current holder from the index alone.
CREATE INDEX idx_baseinfo_bid ON baseinfo(BID, sflz, id);
CREATE INDEX idx_department_set_pid ON department_set(pid);
-- The statistics read every current employee's grouped values from this index alone.
CREATE INDEX IF NOT EXISTS idx_baseinfo_stats ON baseinfo(sflz, Sex, Nation, Polity, Marriage, Literacy, Specialty, gl, Department, Technical, Business, WorkType, bdwgl, BirthDate);
