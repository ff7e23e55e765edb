-- Initial rows of persondata.mdb (the administrator and the postcode table are added by the builder).

-- nation_set
INSERT INTO nation_set (id, nation) VALUES (1, '汉族');
INSERT INTO nation_set (id, nation) VALUES (2, '蒙古族');
INSERT INTO nation_set (id, nation) VALUES (3, '回族');
INSERT INTO nation_set (id, nation) VALUES (4, '藏族');
INSERT INTO nation_set (id, nation) VALUES (5, '维吾尔族');
INSERT INTO nation_set (id, nation) VALUES (6, '苗族');
INSERT INTO nation_set (id, nation) VALUES (7, '彝族');
INSERT INTO nation_set (id, nation) VALUES (8, '壮族');
INSERT INTO nation_set (id, nation) VALUES (9, '布依族');
INSERT INTO nation_set (id, nation) VALUES (10, '朝鲜族');
INSERT INTO nation_set (id, nation) VALUES (11, '满族');
INSERT INTO nation_set (id, nation) VALUES (12, '侗族');
INSERT INTO nation_set (id, nation) VALUES (13, '瑶族');
INSERT INTO nation_set (id, nation) VALUES (14, '白族');
INSERT INTO nation_set (id, nation) VALUES (15, '土家族');
INSERT INTO nation_set (id, nation) VALUES (16, '哈尼族');
INSERT INTO nation_set (id, nation) VALUES (17, '哈萨克族');
INSERT INTO nation_set (id, nation) VALUES (18, '傣族');
INSERT INTO nation_set (id, nation) VALUES (19, '黎族');
INSERT INTO nation_set (id, nation) VALUES (20, '傈僳族');
INSERT INTO nation_set (id, nation) VALUES (21, '佤族');
INSERT INTO nation_set (id, nation) VALUES (22, '畲族');
INSERT INTO nation_set (id, nation) VALUES (23, '高山族');
INSERT INTO nation_set (id, nation) VALUES (24, '拉祜族');
INSERT INTO nation_set (id, nation) VALUES (25, '水族');
INSERT INTO nation_set (id, nation) VALUES (26, '东乡族');
INSERT INTO nation_set (id, nation) VALUES (27, '纳西族');
INSERT INTO nation_set (id, nation) VALUES (28, '景颇族');
INSERT INTO nation_set (id, nation) VALUES (29, '柯尔克孜族');
INSERT INTO nation_set (id, nation) VALUES (30, '土族');
INSERT INTO nation_set (id, nation) VALUES (31, '达斡尔族');
INSERT INTO nation_set (id, nation) VALUES (32, '仫佬族');
INSERT INTO nation_set (id, nation) VALUES (33, '羌族');
INSERT INTO nation_set (id, nation) VALUES (34, '布朗族');
INSERT INTO nation_set (id, nation) VALUES (35, '撒拉族');
INSERT INTO nation_set (id, nation) VALUES (36, '毛南族');
INSERT INTO nation_set (id, nation) VALUES (37, '仡佬族');
INSERT INTO nation_set (id, nation) VALUES (38, '锡伯族');
INSERT INTO nation_set (id, nation) VALUES (39, '阿昌族');
INSERT INTO nation_set (id, nation) VALUES (40, '普米族');
INSERT INTO nation_set (id, nation) VALUES (41, '塔吉克族');
INSERT INTO nation_set (id, nation) VALUES (42, '怒族');
INSERT INTO nation_set (id, nation) VALUES (43, '乌孜别克族');
INSERT INTO nation_set (id, nation) VALUES (44, '俄罗斯族');
INSERT INTO nation_set (id, nation) VALUES (45, '鄂温克族');
INSERT INTO nation_set (id, nation) VALUES (46, '德昂族');
INSERT INTO nation_set (id, nation) VALUES (47, '保安族');
INSERT INTO nation_set (id, nation) VALUES (48, '裕固族');
INSERT INTO nation_set (id, nation) VALUES (49, '京族');
INSERT INTO nation_set (id, nation) VALUES (50, '塔塔尔族');
INSERT INTO nation_set (id, nation) VALUES (51, '独龙族');
INSERT INTO nation_set (id, nation) VALUES (52, '鄂伦春族');
INSERT INTO nation_set (id, nation) VALUES (53, '赫哲族');
INSERT INTO nation_set (id, nation) VALUES (54, '门巴族');
INSERT INTO nation_set (id, nation) VALUES (55, '珞巴族');
INSERT INTO nation_set (id, nation) VALUES (56, '基诺族');

-- marriage_set
INSERT INTO marriage_set (id, hyzk) VALUES (1, '未婚');
INSERT INTO marriage_set (id, hyzk) VALUES (2, '已婚');
INSERT INTO marriage_set (id, hyzk) VALUES (3, '离异');
INSERT INTO marriage_set (id, hyzk) VALUES (4, '丧偶');

-- polity_set
INSERT INTO polity_set (id, polity) VALUES (1, '中共党员');
INSERT INTO polity_set (id, polity) VALUES (2, '中共预备党员');
INSERT INTO polity_set (id, polity) VALUES (3, '共青团员');
INSERT INTO polity_set (id, polity) VALUES (4, '民革党员');
INSERT INTO polity_set (id, polity) VALUES (5, '民盟盟员');
INSERT INTO polity_set (id, polity) VALUES (6, '民建会员');
INSERT INTO polity_set (id, polity) VALUES (7, '民进会员');
INSERT INTO polity_set (id, polity) VALUES (8, '农工党党员');
INSERT INTO polity_set (id, polity) VALUES (9, '致公党党员');
INSERT INTO polity_set (id, polity) VALUES (10, '九三学社社员');
INSERT INTO polity_set (id, polity) VALUES (11, '台盟盟员');
INSERT INTO polity_set (id, polity) VALUES (12, '无党派人士');
INSERT INTO polity_set (id, polity) VALUES (13, '群众');

-- literacy_set
INSERT INTO literacy_set (id, literacy) VALUES (1, '博士研究生');
INSERT INTO literacy_set (id, literacy) VALUES (2, '硕士研究生');
INSERT INTO literacy_set (id, literacy) VALUES (3, '大学本科');
INSERT INTO literacy_set (id, literacy) VALUES (4, '大学专科');
INSERT INTO literacy_set (id, literacy) VALUES (5, '中等专科');
INSERT INTO literacy_set (id, literacy) VALUES (6, '技工学校');
INSERT INTO literacy_set (id, literacy) VALUES (7, '职业高中');
INSERT INTO literacy_set (id, literacy) VALUES (8, '普通高中');
INSERT INTO literacy_set (id, literacy) VALUES (9, '初中');
INSERT INTO literacy_set (id, literacy) VALUES (10, '小学');

-- specialty_set
INSERT INTO specialty_set (id, specialty) VALUES (1, '计算机科学与技术');
INSERT INTO specialty_set (id, specialty) VALUES (2, '软件工程');
INSERT INTO specialty_set (id, specialty) VALUES (3, '电子信息工程');
INSERT INTO specialty_set (id, specialty) VALUES (4, '机械设计制造及其自动化');
INSERT INTO specialty_set (id, specialty) VALUES (5, '电气工程及其自动化');
INSERT INTO specialty_set (id, specialty) VALUES (6, '土木工程');
INSERT INTO specialty_set (id, specialty) VALUES (7, '会计学');
INSERT INTO specialty_set (id, specialty) VALUES (8, '财务管理');
INSERT INTO specialty_set (id, specialty) VALUES (9, '工商管理');
INSERT INTO specialty_set (id, specialty) VALUES (10, '人力资源管理');
INSERT INTO specialty_set (id, specialty) VALUES (11, '市场营销');
INSERT INTO specialty_set (id, specialty) VALUES (12, '法学');
INSERT INTO specialty_set (id, specialty) VALUES (13, '汉语言文学');
INSERT INTO specialty_set (id, specialty) VALUES (14, '英语');
INSERT INTO specialty_set (id, specialty) VALUES (15, '行政管理');
INSERT INTO specialty_set (id, specialty) VALUES (16, '经济学');
INSERT INTO specialty_set (id, specialty) VALUES (17, '临床医学');
INSERT INTO specialty_set (id, specialty) VALUES (18, '护理学');

-- ligang_set
INSERT INTO ligang_set (id, ligang) VALUES (1, '辞职');
INSERT INTO ligang_set (id, ligang) VALUES (2, '辞退');
INSERT INTO ligang_set (id, ligang) VALUES (3, '合同到期');
INSERT INTO ligang_set (id, ligang) VALUES (4, '退休');
INSERT INTO ligang_set (id, ligang) VALUES (5, '调出');
INSERT INTO ligang_set (id, ligang) VALUES (6, '自动离职');

-- technical_set
INSERT INTO technical_set (id, technical) VALUES (1, '正高级工程师');
INSERT INTO technical_set (id, technical) VALUES (2, '高级工程师');
INSERT INTO technical_set (id, technical) VALUES (3, '工程师');
INSERT INTO technical_set (id, technical) VALUES (4, '助理工程师');
INSERT INTO technical_set (id, technical) VALUES (5, '技术员');
INSERT INTO technical_set (id, technical) VALUES (6, '高级会计师');
INSERT INTO technical_set (id, technical) VALUES (7, '会计师');
INSERT INTO technical_set (id, technical) VALUES (8, '助理会计师');
INSERT INTO technical_set (id, technical) VALUES (9, '会计员');
INSERT INTO technical_set (id, technical) VALUES (10, '高级经济师');
INSERT INTO technical_set (id, technical) VALUES (11, '经济师');
INSERT INTO technical_set (id, technical) VALUES (12, '助理经济师');

-- business_set
INSERT INTO business_set (id, business) VALUES (1, '总经理');
INSERT INTO business_set (id, business) VALUES (2, '副总经理');
INSERT INTO business_set (id, business) VALUES (3, '部门经理');
INSERT INTO business_set (id, business) VALUES (4, '部门副经理');
INSERT INTO business_set (id, business) VALUES (5, '主管');
INSERT INTO business_set (id, business) VALUES (6, '组长');
INSERT INTO business_set (id, business) VALUES (7, '职员');

-- worktype_set
INSERT INTO worktype_set (id, worktype) VALUES (1, '管理人员');
INSERT INTO worktype_set (id, worktype) VALUES (2, '技术人员');
INSERT INTO worktype_set (id, worktype) VALUES (3, '销售人员');
INSERT INTO worktype_set (id, worktype) VALUES (4, '财务人员');
INSERT INTO worktype_set (id, worktype) VALUES (5, '行政人员');
INSERT INTO worktype_set (id, worktype) VALUES (6, '生产工人');
INSERT INTO worktype_set (id, worktype) VALUES (7, '后勤人员');

-- department_set: a small starter tree (path key = parent name / own name)
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (1, 0, '办公室', '部门列表/办公室', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (2, 0, '人力资源部', '部门列表/人力资源部', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (3, 0, '财务部', '部门列表/财务部', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (4, 0, '技术部', '部门列表/技术部', 1);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (5, 4, '软件组', '技术部/软件组', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (6, 4, '硬件组', '技术部/硬件组', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (7, 0, '销售部', '部门列表/销售部', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (8, 0, '生产部', '部门列表/生产部', 1);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (9, 8, '一车间', '生产部/一车间', 0);
INSERT INTO department_set (id, pid, department, department_bak, haschild) VALUES (10, 8, '二车间', '生产部/二车间', 0);

-- baseset: the single settings row ("123" = default backup folder / background picture)
INSERT INTO baseset (Title, fr, yx, dh, cz, dz, jj, left_width, IsBirth, AlerDays, IsExit, ishetong, alerhetong, iszhen, alerzhen, isjia, alerjia, BackPath, PicPath, id_length, isadd)
VALUES ('青禾科技有限公司', '', '', '', '', '', '', 220, 1, 7, 0, 1, 30, 1, 30, 1, 3, '123', '123', 4, 1);

-- zdsz: customisable captions of personnel items (sg=1 while the default caption applies)
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (1, 'baseinfo', 'Cym', '曾用名', '曾用名', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (2, 'baseinfo', 'Nation', '民族', '民族', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (3, 'baseinfo', 'BirthDate', '出生日期', '出生日期', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (4, 'baseinfo', 'NativePlace', '籍贯', '籍贯', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (5, 'baseinfo', 'Polity', '政治面貌', '政治面貌', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (6, 'baseinfo', 'PolityDate', '入党团时间', '入党团时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (7, 'baseinfo', 'Marriage', '婚姻状况', '婚姻状况', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (8, 'baseinfo', 'Address', '家庭住址', '家庭住址', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (9, 'baseinfo', 'Hukou', '户口所在地', '户口所在地', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (10, 'baseinfo', 'Literacy', '文化程度', '文化程度', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (11, 'baseinfo', 'Specialty', '所学专业', '所学专业', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (12, 'baseinfo', 'School', '毕业学校', '毕业学校', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (13, 'baseinfo', 'Bysj', '毕业时间', '毕业时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (14, 'baseinfo', 'CodeID', '身份证号码', '身份证号码', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (15, 'baseinfo', 'Phone1', '联系电话', '联系电话', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (16, 'baseinfo', 'Mobile', '手机号码', '手机号码', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (17, 'baseinfo', 'Email', '电子邮件', '电子邮件', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (18, 'baseinfo', 'Interest', '兴趣爱好', '兴趣爱好', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (19, 'baseinfo', 'JobDate', '参加工作时间', '参加工作时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (20, 'baseinfo', 'gl', '工龄', '工龄', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (21, 'baseinfo', 'EmployDate', '入本单位时间', '入本单位时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (22, 'baseinfo', 'bdwgl', '本单位工龄', '本单位工龄', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (23, 'baseinfo', 'Hkgk', '户口是否挂靠', '户口是否挂靠', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (24, 'baseinfo', 'Hkgksj', '户口挂靠时间', '户口挂靠时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (25, 'baseinfo', 'Hkqcsj', '户口迁出时间', '户口迁出时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (26, 'baseinfo', 'WorkType', '工种', '工种', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (27, 'baseinfo', 'Department', '部门', '部门', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (28, 'baseinfo', 'Technical', '职称', '职称', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (29, 'baseinfo', 'TechnicalDate', '职称聘任时间', '职称聘任时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (30, 'baseinfo', 'Business', '职务', '职务', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (31, 'baseinfo', 'BusinessDate', '职务任职时间', '职务任职时间', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (32, 'baseinfo', 'Zzdjqk', '转正定级情况', '转正定级情况', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (33, 'baseinfo', 'Jhsyqk', '计划生育情况', '计划生育情况', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (34, 'baseinfo', 'Ndkhqk', '年度考核情况', '年度考核情况', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (35, 'baseinfo', 'Gongzi', '工资银行账号', '工资银行账号', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (36, 'baseinfo', 'Yiliao', '医疗保险账号', '医疗保险账号', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (37, 'baseinfo', 'Yanglao', '养老保险账号', '养老保险账号', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (38, 'baseinfo', 'Zhufang', '住房公积金账号', '住房公积金账号', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (39, 'baseinfo', 'grjl', '个人简历', '个人简历', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (40, 'baseinfo', 'jtcy', '家庭成员', '家庭成员', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (41, 'baseinfo', 'xljy', '学历教育', '学历教育', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (42, 'baseinfo', 'jckh', '奖惩考核', '奖惩考核', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (43, 'baseinfo', 'gzjl', '工作经历', '工作经历', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (44, 'baseinfo', 'Dah', '档案号', '档案号', 1, '可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (45, 'baseinfo', 'regdate', '登记日期', '登记日期', 1, '不可修改');
INSERT INTO zdsz (id, biao, zd, zd_name, old_name, sg, sm) VALUES (46, 'baseinfo', 'reguser', '登记人', '登记人', 1, '不可修改');

-- fieldshow: the 47 columns of the personnel grid
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (1, 'baseinfo', 'BID', '编号', 80, 0, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (2, 'baseinfo', 'Name', '姓名', 80, 1, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (3, 'baseinfo', 'Cym', '曾用名', 80, 2, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (4, 'baseinfo', 'Sex', '性别', 80, 3, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (5, 'baseinfo', 'Nation', '民族', 80, 4, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (6, 'baseinfo', 'BirthDate', '出生日期', 90, 5, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (7, 'baseinfo', 'NativePlace', '籍贯', 80, 6, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (8, 'baseinfo', 'Polity', '政治面貌', 80, 7, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (9, 'baseinfo', 'PolityDate', '入党团时间', 90, 8, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (10, 'baseinfo', 'Marriage', '婚姻状况', 80, 9, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (11, 'baseinfo', 'Address', '家庭住址', 160, 10, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (12, 'baseinfo', 'Hukou', '户口所在地', 120, 11, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (13, 'baseinfo', 'Literacy', '文化程度', 80, 12, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (14, 'baseinfo', 'Specialty', '所学专业', 80, 13, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (15, 'baseinfo', 'School', '毕业学校', 120, 14, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (16, 'baseinfo', 'Bysj', '毕业时间', 90, 15, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (17, 'baseinfo', 'CodeID', '身份证号码', 150, 16, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (18, 'baseinfo', 'Phone1', '联系电话', 100, 17, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (19, 'baseinfo', 'Mobile', '手机号码', 100, 18, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (20, 'baseinfo', 'Email', '电子邮件', 130, 19, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (21, 'baseinfo', 'Interest', '兴趣爱好', 80, 20, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (22, 'baseinfo', 'JobDate', '参加工作时间', 90, 21, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (23, 'baseinfo', 'gl', '工龄', 80, 22, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (24, 'baseinfo', 'EmployDate', '入本单位时间', 90, 23, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (25, 'baseinfo', 'bdwgl', '本单位工龄', 80, 24, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (26, 'baseinfo', 'Hkgk', '户口是否挂靠', 80, 25, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (27, 'baseinfo', 'hkgksj', '户口挂靠时间', 90, 26, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (28, 'baseinfo', 'hkqcsj', '户口迁出时间', 90, 27, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (29, 'baseinfo', 'WorkType', '工种', 80, 28, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (30, 'baseinfo', 'Department', '部门', 150, 29, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (31, 'baseinfo', 'Technical', '职称', 80, 30, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (32, 'baseinfo', 'TechnicalDate', '职称聘任时间', 90, 31, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (33, 'baseinfo', 'Business', '职务', 80, 32, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (34, 'baseinfo', 'BusinessDate', '职务任职时间', 90, 33, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (35, 'baseinfo', 'zzdjqk', '转正定级情况', 80, 34, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (36, 'baseinfo', 'jhsyqk', '计划生育情况', 80, 35, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (37, 'baseinfo', 'ndkhqk', '年度考核情况', 80, 36, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (38, 'baseinfo', 'Gongzi', '工资银行账号', 130, 37, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (39, 'baseinfo', 'Yiliao', '医疗保险账号', 130, 38, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (40, 'baseinfo', 'Yanglao', '养老保险账号', 130, 39, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (41, 'baseinfo', 'Zhufang', '住房公积金账号', 130, 40, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (42, 'baseinfo', 'grjl', '个人简历', 220, 41, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (43, 'baseinfo', 'jtcy', '家庭成员', 220, 42, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (44, 'baseinfo', 'xljy', '学历教育', 220, 43, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (45, 'baseinfo', 'jckh', '奖惩考核', 220, 44, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (46, 'baseinfo', 'gzjl', '工作经历', 220, 45, 1);
INSERT INTO fieldshow (id, table_name, field_name, f_name, f_width, index_id, is_show) VALUES (47, 'baseinfo', 'dah', '档案号', 80, 46, 1);
