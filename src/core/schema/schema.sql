-- Pellory database schema (SQLite 3.15 as embedded in SQLCipher 3.4).
--
-- The program's statements were written for a database that compared text
-- without regard to case and that spelled table and column names freely, so:
--   * every text column that holds a key, a code, a flag or an id that some
--     statement compares is declared COLLATE NOCASE;
--   * dates are text 'YYYY-MM-DD' (months are their first seven characters),
--     compared as text;
--   * nothing is ever removed: RecStatus 'D' marks a deleted row, 'E' an
--     income/expense record hidden together with its deleted account, and
--     '' or NULL a live row.
-- The statement rewriter maps left(x,n) to a function of the program's
-- connections, so views use substr() for it.
-- The views are read only and are the database's own definitions.
-- Money columns are REAL, but amounts are whole cents: every figure below is
-- counted as cents(x), the cent the figure stands for (the shortest decimal
-- of the double, rounded half away from zero: 1.005 is 101, 14.0845070422535
-- is 1408), and sums add those integers, so a hundred records of 0.07 add up
-- to exactly 7. A summed column is that integer divided by 100.0, the
-- nearest double of the cents figure. cents() is the program's own function,
-- the very rounding its windows use, registered on every connection the
-- programs open: the sqlcipher shell does not know it and reads the tables
-- but not these views. A file made before keeps the views it was made with
-- until the main program opens it (schema::UpdateViews).
-- A record is live while its RecStatus is NULL or '' ('D' deleted, 'E' hidden
-- with its account): "(RecStatus IS NULL OR RecStatus NOT IN ('D','E'))".

------------------------------------------------------------------------------
-- Shared base codes: account types (01), banks (10), currencies (20),
-- income items (80), expense items (90). acode = group + two-digit serial.
------------------------------------------------------------------------------
CREATE TABLE act (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,   -- counter, never reused
    acode     TEXT NOT NULL COLLATE NOCASE,        -- unique over all groups
    aname     TEXT,                                -- names need not be unique
    SYS       TEXT COLLATE NOCASE,                 -- '0' shipped, '1' user-made
    UserID    TEXT COLLATE NOCASE,                 -- creator (may delete it)
    RecStatus TEXT COLLATE NOCASE                  -- NULL live (inserts leave it), 'D' deleted
);
-- Deleted codes keep their row, so a code is never handed out twice.
CREATE UNIQUE INDEX ux_act_acode ON act (acode);

-- Price of one unit of each currency in a common reference unit; the factor
-- from currency A to B is PPrice(A) / PPrice(B).
CREATE TABLE BillRate (
    Acode     TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,  -- act.acode of group 20
    PName     TEXT,                                      -- copy of the currency name
    PPrice    REAL,                                      -- never 0 for a live row
    SYS       TEXT COLLATE NOCASE,
    RecStatus TEXT COLLATE NOCASE                        -- '' from the window's insert, 'D' deleted
);

------------------------------------------------------------------------------
-- Accounts. Msum is the running balance, moved only by relative updates;
-- it defaults to 0 so that "msum=msum+x" can never meet a NULL.
------------------------------------------------------------------------------
CREATE TABLE AccountInfo (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,  -- counter; records and loans point here
    AName       TEXT COLLATE NOCASE,                -- unique per user on creation (checked by the window)
    AccountType TEXT COLLATE NOCASE,                -- act.acode, group 01
    Bank        TEXT COLLATE NOCASE,                -- act.acode, group 10
    Account     TEXT,                               -- account number
    Bill        TEXT COLLATE NOCASE,                -- currency, act.acode of group 20
    sDate       TEXT,                               -- opening date
    Person      TEXT,                               -- holder
    Msum        REAL DEFAULT 0,                     -- balance
    Remark      TEXT,
    UserID      TEXT COLLATE NOCASE,                -- owner; every read filters by it
    RecStatus   TEXT COLLATE NOCASE                 -- NULL live, 'D' deleted, '' restored
);
-- Every account list and the name check on creation read by owner (and name).
CREATE INDEX ix_accountinfo_user ON AccountInfo (UserID, AName);

------------------------------------------------------------------------------
-- Income and expense records. ID is chosen by the program (max + 1), not by
-- the database. IsSum, BakID and BakAct carry defaults because the plain
-- insert does not name them and every reader expects '' and 0 there.
------------------------------------------------------------------------------
CREATE TABLE Tbl_InExData (
    ID          INTEGER PRIMARY KEY,                -- set by the program
    ClassID     TEXT COLLATE NOCASE,                -- item code, group 80 or 90
    OcurrAmount REAL,                               -- positive; the item's group gives the sign
    CorrActCode INTEGER,                            -- AccountInfo.ID (written quoted, stored as a number)
    OcurrDate   TEXT,                               -- 'YYYY-MM-DD'
    Abstract    TEXT,                               -- remark
    RecStatus   TEXT COLLATE NOCASE,                -- '' live, 'D' deleted, 'E' hidden with its account
    UserID      TEXT COLLATE NOCASE,                -- owner
    IsSum       TEXT COLLATE NOCASE DEFAULT '',     -- 'N' on both halves of a transfer
    BakID       INTEGER DEFAULT 0,                  -- expense half of a transfer: the income half's ID
    BakAct      INTEGER DEFAULT 0                   -- expense half of a transfer: the target account
);
-- Month totals per item of one account, the record list of one item/month,
-- the per-account charts and range totals: owner, account, item, then date.
CREATE INDEX ix_inex_user_act_class_date ON Tbl_InExData (UserID, CorrActCode, ClassID, OcurrDate);
-- The same by month: statements select a month with left(OcurrDate,7), which
-- the connection turns into substr(OcurrDate, 1, 7), this very expression.
CREATE INDEX ix_inex_user_act_class_month ON Tbl_InExData (UserID, CorrActCode, ClassID, substr(OcurrDate, 1, 7));
-- Range totals of one item over all accounts, and the item chart.
CREATE INDEX ix_inex_user_class_date ON Tbl_InExData (UserID, ClassID, OcurrDate);
-- The filtered record list without account or item: owner and date range.
CREATE INDEX ix_inex_user_date ON Tbl_InExData (UserID, OcurrDate);
-- The filtered record list of one account: that account's records of a date
-- range in date (and id) order, without reading the owner's other accounts.
CREATE INDEX ix_inex_user_act_date ON Tbl_InExData (UserID, CorrActCode, OcurrDate);

------------------------------------------------------------------------------
-- Loans: BTYPE '1' money borrowed (a debt), '0' money lent (a credit), and
-- their repayments (EnOut 'O' paid back by the user, 'E' received back).
------------------------------------------------------------------------------
CREATE TABLE Debt (
    SID       INTEGER PRIMARY KEY AUTOINCREMENT,    -- counter
    BTYPE     TEXT COLLATE NOCASE,                  -- '1' borrowed, '0' lent
    Person    TEXT,                                 -- the other party
    Bdate     TEXT,                                 -- 'YYYY-MM-DD'
    Bact      INTEGER,                              -- AccountInfo.ID
    Msum      REAL,                                 -- amount, in the loan's currency
    Reason    TEXT,
    Remark    TEXT,
    RecStatus TEXT COLLATE NOCASE,                  -- '' on insert, 'D' deleted
    UserID    TEXT COLLATE NOCASE,                  -- owner
    Bill      TEXT COLLATE NOCASE                   -- currency code, act.acode of group 20
);
-- Loan lists per owner and kind; the account delete looks up the owner's loans.
CREATE INDEX ix_debt_user_type ON Debt (UserID, BTYPE);

CREATE TABLE DebtDtl (
    SDID      INTEGER PRIMARY KEY AUTOINCREMENT,    -- counter
    SID       INTEGER,                              -- Debt.SID
    EnOut     TEXT COLLATE NOCASE,                  -- 'O' or 'E'
    RAct      INTEGER,                              -- AccountInfo.ID
    RDate     TEXT,                                 -- 'YYYY-MM-DD'
    RPerson   TEXT,
    RSum      REAL,                                 -- amount repaid, in the loan's currency
    Remark    TEXT,
    RecStatus TEXT COLLATE NOCASE,                  -- '' on insert, 'D' deleted
    UserID    TEXT COLLATE NOCASE                   -- owner
);
-- Repayments are always read per loan.
CREATE INDEX ix_debtdtl_sid ON DebtDtl (SID);

------------------------------------------------------------------------------
-- Personal notes, shared by all users (no owner column). The inserts do not
-- write RecStatus, so live rows carry NULL.
------------------------------------------------------------------------------
CREATE TABLE PMEMO (
    Sno        INTEGER PRIMARY KEY AUTOINCREMENT,
    PlanDate   TEXT,                                -- 'YYYY-MM-DD'
    PRemark    TEXT,
    PIsOK      TEXT COLLATE NOCASE,                 -- 'Y' done, 'N' not done
    PisAlarm   TEXT COLLATE NOCASE,                 -- 'Y' remind, 'N' no reminder
    CreateTime TEXT,                                -- 'YYYY-MM-DD HH:MM:SS'
    ModifyTime TEXT,                                -- NULL until the first change
    RecStatus  TEXT COLLATE NOCASE                  -- NULL live, 'D' deleted
);

CREATE TABLE PPLAN (
    Sno        INTEGER PRIMARY KEY AUTOINCREMENT,
    PlanDate   TEXT,
    PRemark    TEXT,
    PIsOK      TEXT COLLATE NOCASE,
    PisAlarm   TEXT COLLATE NOCASE,
    CreateTime TEXT,
    ModifyTime TEXT,
    RecStatus  TEXT COLLATE NOCASE
);

CREATE TABLE PNote (
    Sno        INTEGER PRIMARY KEY AUTOINCREMENT,
    NoteDate   TEXT,                                -- 'YYYY-MM-DD'
    Remark     TEXT,
    CreateTime TEXT,
    ModifyTime TEXT,
    RecStatus  TEXT COLLATE NOCASE
);

------------------------------------------------------------------------------
-- Users and groups. Ids are never reused (deleted rows keep them), so they
-- can be keys. Sys '0' protects the shipped rows; the program's inserts
-- write neither Sys nor RecStatus, which therefore stay NULL.
------------------------------------------------------------------------------
CREATE TABLE IGroup (
    GroupID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,  -- at most 4 characters; '0001' administrators
    GroupName TEXT,                                      -- at most 50 characters
    Sys       TEXT COLLATE NOCASE,
    RecStatus TEXT COLLATE NOCASE
);

CREATE TABLE IUser (
    USERID    TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,  -- login id
    USERNAME  TEXT COLLATE NOCASE,                       -- display name; the user tree looks users up by it
    PSWORD    TEXT,                                      -- EncodePassword of the trimmed password
    GROUPID   TEXT COLLATE NOCASE,                       -- IGroup.GroupID
    Sys       TEXT COLLATE NOCASE,
    RecStatus TEXT COLLATE NOCASE
);
CREATE INDEX ix_iuser_group ON IUser (GROUPID);

------------------------------------------------------------------------------
-- Named settings kept in the database ('WEB' web page, 'WEBINI' base address
-- of the update list) and the one row of version and start counter.
------------------------------------------------------------------------------
CREATE TABLE pinfo (
    pcode TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    pname TEXT
);

CREATE TABLE Para (
    VersionNo TEXT,                                 -- installed data version, set by the updater
    UseCount  INTEGER NOT NULL DEFAULT 0            -- program starts
);

------------------------------------------------------------------------------
-- Views
------------------------------------------------------------------------------

-- InExtData: month total of one item on one account of one owner.
-- Columns: UserID, Acode (item), ActID (account id), SDate ('YYYY-MM'),
-- Amount (total of the month in whole cents, never NULL).
-- The month-totals windows ask for one owner/item/month/account and take the
-- amount only when exactly one row comes back, so the view yields exactly one
-- row per such key that has records, and none where there are none (the
-- window shows 0 then). It counts the records the drill-down list shows:
-- live records (NULL or '' status) on a live account, transfer halves
-- included (per-account totals show them), each to the cent it is listed at.
-- Written without GROUP BY on purpose: this engine materialises an aggregate
-- view completely before filtering it, once per item row of the window. Here
-- each key is represented by its record with the lowest ID, the total comes
-- from a correlated sum, and the whole view folds into the caller's query so
-- that owner, account, item and month reach the month index.
CREATE VIEW InExtData AS
SELECT T.UserID                 AS UserID,
       T.ClassID                AS Acode,
       T.CorrActCode            AS ActID,
       substr(T.OcurrDate, 1, 7) AS SDate,
       coalesce((SELECT sum(cents(X.OcurrAmount))
                   FROM Tbl_InExData X
                  WHERE X.UserID = T.UserID
                    AND X.CorrActCode = T.CorrActCode
                    AND X.ClassID = T.ClassID
                    AND substr(X.OcurrDate, 1, 7) = substr(T.OcurrDate, 1, 7)
                    AND (X.RecStatus IS NULL OR X.RecStatus NOT IN ('D', 'E'))), 0) / 100.0 AS Amount
  FROM Tbl_InExData T
  JOIN AccountInfo B ON B.ID = T.CorrActCode
 WHERE (T.RecStatus IS NULL OR T.RecStatus NOT IN ('D', 'E'))
   AND (B.RecStatus <> 'D' OR B.RecStatus IS NULL)
   AND NOT EXISTS (SELECT 1
                     FROM Tbl_InExData Y
                    WHERE Y.UserID = T.UserID
                      AND Y.CorrActCode = T.CorrActCode
                      AND Y.ClassID = T.ClassID
                      AND substr(Y.OcurrDate, 1, 7) = substr(T.OcurrDate, 1, 7)
                      AND (Y.RecStatus IS NULL OR Y.RecStatus NOT IN ('D', 'E'))
                      AND Y.ID < T.ID);

-- InExData: one row per income or expense record, for range totals per item.
-- Columns: UserID, Acode (item), ActID (account id), SDate ('YYYY-MM-DD'),
-- Amount (the record's amount to the cent), IsSum ('N' on transfer halves,
-- else '').
-- The caller sums the rows itself and filters by owner, item, date range and
-- either one account or, over all accounts, IsSum<>'N' to leave transfers
-- out; a NULL IsSum would fail that test, so it is read as ''. Rows are the
-- ones the filtered record list shows: live records (NULL or '' status),
-- whose account and item are not deleted.
CREATE VIEW InExData AS
SELECT T.UserID                  AS UserID,
       T.ClassID                 AS Acode,
       T.CorrActCode             AS ActID,
       T.OcurrDate               AS SDate,
       cents(T.OcurrAmount) / 100.0 AS Amount,
       coalesce(T.IsSum, '')     AS IsSum
  FROM Tbl_InExData T
  LEFT JOIN act C ON C.acode = T.ClassID
  LEFT JOIN AccountInfo B ON B.ID = T.CorrActCode
 WHERE (T.RecStatus IS NULL OR T.RecStatus NOT IN ('D', 'E'))
   AND (B.RecStatus <> 'D' OR B.RecStatus IS NULL)
   AND (C.RecStatus <> 'D' OR C.RecStatus IS NULL);

-- VSaveinfo: balances of one owner's live accounts summed per account type
-- and currency, for the asset overview.
-- Columns: UserID, ActType (type name), SumAll (sum of Msum), Bill (currency
-- name). One row per owner, type and currency that has a live account.
-- Names come from the code table whatever its status, like the account
-- list; a code missing there shows as the code itself.
CREATE VIEW VSaveinfo AS
SELECT I.UserID                            AS UserID,
       coalesce(A.aname, I.AccountType)    AS ActType,
       coalesce(sum(cents(I.Msum)), 0) / 100.0 AS SumAll,
       coalesce(C.aname, I.Bill)           AS Bill
  FROM AccountInfo I
  LEFT JOIN act A ON A.acode = I.AccountType
  LEFT JOIN act C ON C.acode = I.Bill
 WHERE (I.RecStatus <> 'D' OR I.RecStatus IS NULL)
 GROUP BY I.UserID, I.AccountType, I.Bill;

-- VsaveTotal: total balance of one owner's live accounts per currency (no
-- conversion between currencies), for the overview's total line.
-- Columns: UserID, SAll (sum of Msum), Bill (currency name). One row per
-- owner and currency that has a live account.
CREATE VIEW VsaveTotal AS
SELECT I.UserID                  AS UserID,
       coalesce(sum(cents(I.Msum)), 0) / 100.0 AS SAll,
       coalesce(C.aname, I.Bill) AS Bill
  FROM AccountInfo I
  LEFT JOIN act C ON C.acode = I.Bill
 WHERE (I.RecStatus <> 'D' OR I.RecStatus IS NULL)
 GROUP BY I.UserID, I.Bill;

-- VDebtInfo: one row per live loan with what has been repaid so far.
-- Columns: SID, BTYPE, PERSON, BDATE, MSUM, Bill (currency name), RTSum
-- (total of the loan's live repayments, 0 when there are none, never NULL,
-- because the lists test RTSum < MSUM), BillNo (currency code, kept as text:
-- the repayment windows compare it with AccountInfo.Bill), REASON, Remark,
-- Bact, UserID (the loan's owner).
-- Deleted loans are left out here; the lists add no status test of their own.
-- A repayment counts whatever became of its account later: the money was
-- paid either way.
-- MSUM and RTSum are whole cents: 100.10 + 200.20 added as doubles is a hair
-- below 300.30, which would leave a settled loan of 300.30 open forever, and
-- both sides of "RTSum < MSUM" must be read to the cent the list shows.
-- The loan lists name this view A in their statements, so that their owner
-- condition A.UserID resolves to the loan's owner.
CREATE VIEW VDebtInfo AS
SELECT D.SID                      AS SID,
       D.BTYPE                    AS BTYPE,
       D.Person                   AS PERSON,
       D.Bdate                    AS BDATE,
       cents(D.Msum) / 100.0 AS MSUM,
       C.aname                    AS Bill,
       coalesce((SELECT sum(cents(R.RSum))
                   FROM DebtDtl R
                  WHERE R.SID = D.SID
                    AND (R.RecStatus IS NULL OR R.RecStatus NOT IN ('D', 'E'))), 0) / 100.0 AS RTSum,
       D.Bill                     AS BillNo,
       D.Reason                   AS REASON,
       D.Remark                   AS Remark,
       D.Bact                     AS Bact,
       D.UserID                   AS UserID
  FROM Debt D
  LEFT JOIN act C ON C.acode = D.Bill
 WHERE (D.RecStatus <> 'D' OR D.RecStatus IS NULL);

-- VDebtRemain: what is still open of one owner's loans, per kind and
-- currency, for the asset overview.
-- Columns: UserID, BType ('债务' money borrowed, '债权' money lent), Remain
-- (sum of amount minus repaid), Bill (currency name). Only loans not fully
-- repaid count (the same ones the default loan lists show), so an overpaid
-- loan does not lower the others; kinds and currencies without an open loan
-- give no row.
CREATE VIEW VDebtRemain AS
SELECT V.UserID                                   AS UserID,
       CASE V.BTYPE WHEN '1' THEN '债务'
                    WHEN '0' THEN '债权'
                    ELSE V.BTYPE END               AS BType,
       sum(cents(V.MSUM)
           - cents(V.RTSum)) / 100.0 AS Remain,
       coalesce(V.Bill, V.BillNo)                 AS Bill
  FROM VDebtInfo V
 WHERE V.RTSum < V.MSUM
 GROUP BY V.UserID, V.BTYPE, V.BillNo;
