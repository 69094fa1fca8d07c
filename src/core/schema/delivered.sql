-- Rows shipped in every new Pellory database.
-- Shipped code, rate, user and group rows carry SYS '0' so that nobody can
-- delete them; live rows leave RecStatus NULL. The creator of the shipped
-- codes is the first administrator.

------------------------------------------------------------------------------
-- Account types (group 01). 0100 is cash: withdrawals (9015/8009) may only
-- go into a cash account, and a cash account offers neither a bank transfer
-- (9013) nor a withdrawal (9015). Serial 00 is never generated, so it stays
-- reserved for this shipped type.
------------------------------------------------------------------------------
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0100', '现金', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0101', '活期存款', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0102', '定期存款', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0103', '借记卡', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0104', '信用卡', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('0105', '证券账户', '0', 'ADMIN', NULL);

------------------------------------------------------------------------------
-- Banks (group 10). Every account needs a bank that exists in the code
-- table (the account list joins on it), so cash accounts get 1000 '无'.
------------------------------------------------------------------------------
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1000', '无', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1001', '中国工商银行', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1002', '中国农业银行', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1003', '中国银行', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1004', '中国建设银行', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1005', '交通银行', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('1006', '招商银行', '0', 'ADMIN', NULL);

------------------------------------------------------------------------------
-- Currencies (group 20), each with its price. 人民币 is the reference unit
-- (price 1); the others are worth that many yuan per unit.
------------------------------------------------------------------------------
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2001', '人民币', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2002', '美元', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2003', '欧元', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2004', '港币', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2005', '日元', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('2006', '英镑', '0', 'ADMIN', NULL);

INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2001', '人民币', 1, '0', NULL);
INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2002', '美元', 7.1, '0', NULL);
INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2003', '欧元', 7.7, '0', NULL);
INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2004', '港币', 0.91, '0', NULL);
INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2005', '日元', 0.048, '0', NULL);
INSERT INTO BillRate (Acode, PName, PPrice, SYS, RecStatus) VALUES ('2006', '英镑', 9.1, '0', NULL);

------------------------------------------------------------------------------
-- Income items (group 80). 8011, 8012 and 8009 are written by the program on
-- the receiving account of a transfer (from 9013, 9014 and 9015).
------------------------------------------------------------------------------
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8001', '工资', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8002', '奖金', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8003', '利息', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8004', '投资收益', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8005', '兼职收入', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8006', '租金收入', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8007', '礼金', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8008', '其他收入', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8009', '提现转入', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8010', '报销款', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8011', '转账转入', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('8012', '存款转入', '0', 'ADMIN', NULL);

------------------------------------------------------------------------------
-- Expense items (group 90). 9013 transfer to another account, 9014 deposit
-- into another account, 9015 cash withdrawal into a cash account.
------------------------------------------------------------------------------
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9001', '餐饮', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9002', '服装', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9003', '交通', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9004', '通讯', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9005', '水电燃气', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9006', '房租', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9007', '医疗', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9008', '教育', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9009', '娱乐', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9010', '日用品', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9011', '人情往来', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9012', '其他支出', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9013', '转账转出', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9014', '存款转出', '0', 'ADMIN', NULL);
INSERT INTO act (acode, aname, SYS, UserID, RecStatus) VALUES ('9015', '提取现金', '0', 'ADMIN', NULL);

------------------------------------------------------------------------------
-- The administrators' group and its first user. The sign-in window suggests
-- ADMIN with the password 586 for the first login.
-- '586' encoded: each character's code plus its position, then upper case:
--   '5' (53) + 1 = 54 '6';  '8' (56) + 2 = 58 ':';  '6' (54) + 3 = 57 '9'
-- giving '6:9' (no letters, so upper-casing changes nothing).
------------------------------------------------------------------------------
INSERT INTO IGroup (GroupID, GroupName, Sys, RecStatus) VALUES ('0001', '系统管理员', '0', NULL);
-- Administrators may not keep accounts, so a new database also needs a group
-- for the people who do: the add-user wizard offers it beside 0001.
INSERT INTO IGroup (GroupID, GroupName, Sys, RecStatus) VALUES ('0002', '普通用户', '0', NULL);

INSERT INTO IUser (USERID, USERNAME, PSWORD, GROUPID, Sys, RecStatus)
VALUES ('ADMIN', '系统管理员', '6:9', '0001', '0', NULL);

------------------------------------------------------------------------------
-- Web page and base address of the update list (the list file name is
-- appended to WEBINI, so it ends in a slash).
------------------------------------------------------------------------------
INSERT INTO pinfo (pcode, pname) VALUES ('WEB', 'https://pellory.example/');
INSERT INTO pinfo (pcode, pname) VALUES ('WEBINI', 'https://pellory.example/update/');

-- The one row of data version and start counter.
INSERT INTO Para (VersionNo, UseCount) VALUES ('1.0.0', 0);
