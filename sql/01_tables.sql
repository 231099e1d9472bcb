/*
  Database structure of the statistics client: every table the program
  reads and writes. Text columns take the default character set of the
  database (WIN1251). Run in name order before 02_indexes.sql.

  Conventions kept throughout:
  - report tables are numbered by NTBL (integer in data rows, three-digit
    text with leading zeros in TBLNAME.NTBL and in USLK/USLC.FORMA);
  - AUTOINC columns take their values from the generator GEN_COLUMNS_ID
    (the client draws them itself, triggers in 03_functions.sql fill in a
    missing one);
  - ROWS and ROW are reserved words and are always written quoted.
*/

CREATE SEQUENCE GEN_COLUMNS_ID;

/* Report data: entered rows (TBL), consolidated rows (SVOD) and work rows
   of consolidations and analyses (TEMP, tagged with the work key AUTOINC).
   The report key is NTBL, LPU, PERIOD, GOD, ROW, TIPSVODA. It is not
   declared unique: consolidations by position and list tables keep several
   records under one ROW. */
CREATE TABLE TBL (
    NTBL      INTEGER      NOT NULL,
    LPU       VARCHAR(8)   NOT NULL,
    PERIOD    VARCHAR(5)   NOT NULL,
    GOD       INTEGER      NOT NULL,
    "ROW"     VARCHAR(5)   NOT NULL,
    TIPSVODA  INTEGER      DEFAULT 0,
    N1        NUMERIC(18,2),
    N2        NUMERIC(18,2),
    N3        NUMERIC(18,2),
    N4        NUMERIC(18,2),
    N5        NUMERIC(18,2),
    N6        NUMERIC(18,2),
    N7        NUMERIC(18,2),
    N8        NUMERIC(18,2),
    N9        NUMERIC(18,2),
    N10       NUMERIC(18,2),
    N11       NUMERIC(18,2),
    N12       NUMERIC(18,2),
    N13       NUMERIC(18,2),
    N14       NUMERIC(18,2),
    N15       NUMERIC(18,2),
    N16       NUMERIC(18,2),
    N17       NUMERIC(18,2),
    N18       NUMERIC(18,2),
    N19       NUMERIC(18,2),
    N20       NUMERIC(18,2),
    N21       NUMERIC(18,2),
    N22       NUMERIC(18,2),
    N23       NUMERIC(18,2),
    N24       NUMERIC(18,2),
    N25       NUMERIC(18,2),
    N26       NUMERIC(18,2),
    N27       NUMERIC(18,2),
    N28       NUMERIC(18,2),
    N29       NUMERIC(18,2),
    N30       NUMERIC(18,2),
    C1        VARCHAR(125),
    C2        VARCHAR(125),
    C3        VARCHAR(125),
    C4        VARCHAR(125),
    C5        VARCHAR(125),
    C6        VARCHAR(125),
    C7        VARCHAR(125),
    C8        VARCHAR(125),
    C9        VARCHAR(125),
    C10       VARCHAR(125),
    C11       VARCHAR(125),
    C12       VARCHAR(125),
    S1        VARCHAR(8),
    S2        VARCHAR(8),
    S3        VARCHAR(8),
    S4        VARCHAR(8),
    S5        VARCHAR(8),
    S6        VARCHAR(6),
    S7        VARCHAR(6),
    S8        VARCHAR(6),
    S9        VARCHAR(6),
    S10       VARCHAR(6),
    S11       VARCHAR(6),
    S12       VARCHAR(6),
    S13       VARCHAR(6),
    S14       VARCHAR(6),
    S15       VARCHAR(6),
    S16       VARCHAR(6),
    S17       VARCHAR(6),
    S18       VARCHAR(6),
    S19       VARCHAR(6),
    S20       VARCHAR(6),
    S21       VARCHAR(6),
    S22       VARCHAR(6),
    D1        DATE,
    D2        DATE,
    D3        DATE,
    D4        DATE,
    D5        DATE,
    D6        DATE,
    D7        DATE,
    D8        DATE,
    D9        DATE,
    D10       DATE,
    D11       DATE,
    D12       DATE
);

CREATE TABLE SVOD (
    NTBL      INTEGER      NOT NULL,
    LPU       VARCHAR(8)   NOT NULL,
    PERIOD    VARCHAR(5)   NOT NULL,
    GOD       INTEGER      NOT NULL,
    "ROW"     VARCHAR(5)   NOT NULL,
    TIPSVODA  INTEGER      DEFAULT 0,
    N1        NUMERIC(18,2),
    N2        NUMERIC(18,2),
    N3        NUMERIC(18,2),
    N4        NUMERIC(18,2),
    N5        NUMERIC(18,2),
    N6        NUMERIC(18,2),
    N7        NUMERIC(18,2),
    N8        NUMERIC(18,2),
    N9        NUMERIC(18,2),
    N10       NUMERIC(18,2),
    N11       NUMERIC(18,2),
    N12       NUMERIC(18,2),
    N13       NUMERIC(18,2),
    N14       NUMERIC(18,2),
    N15       NUMERIC(18,2),
    N16       NUMERIC(18,2),
    N17       NUMERIC(18,2),
    N18       NUMERIC(18,2),
    N19       NUMERIC(18,2),
    N20       NUMERIC(18,2),
    N21       NUMERIC(18,2),
    N22       NUMERIC(18,2),
    N23       NUMERIC(18,2),
    N24       NUMERIC(18,2),
    N25       NUMERIC(18,2),
    N26       NUMERIC(18,2),
    N27       NUMERIC(18,2),
    N28       NUMERIC(18,2),
    N29       NUMERIC(18,2),
    N30       NUMERIC(18,2),
    C1        VARCHAR(125),
    C2        VARCHAR(125),
    C3        VARCHAR(125),
    C4        VARCHAR(125),
    C5        VARCHAR(125),
    C6        VARCHAR(125),
    C7        VARCHAR(125),
    C8        VARCHAR(125),
    C9        VARCHAR(125),
    C10       VARCHAR(125),
    C11       VARCHAR(125),
    C12       VARCHAR(125),
    S1        VARCHAR(8),
    S2        VARCHAR(8),
    S3        VARCHAR(8),
    S4        VARCHAR(8),
    S5        VARCHAR(8),
    S6        VARCHAR(6),
    S7        VARCHAR(6),
    S8        VARCHAR(6),
    S9        VARCHAR(6),
    S10       VARCHAR(6),
    S11       VARCHAR(6),
    S12       VARCHAR(6),
    S13       VARCHAR(6),
    S14       VARCHAR(6),
    S15       VARCHAR(6),
    S16       VARCHAR(6),
    S17       VARCHAR(6),
    S18       VARCHAR(6),
    S19       VARCHAR(6),
    S20       VARCHAR(6),
    S21       VARCHAR(6),
    S22       VARCHAR(6),
    D1        DATE,
    D2        DATE,
    D3        DATE,
    D4        DATE,
    D5        DATE,
    D6        DATE,
    D7        DATE,
    D8        DATE,
    D9        DATE,
    D10       DATE,
    D11       DATE,
    D12       DATE
);

CREATE TABLE TEMP (
    NTBL      INTEGER      NOT NULL,
    LPU       VARCHAR(8)   NOT NULL,
    PERIOD    VARCHAR(5)   NOT NULL,
    GOD       INTEGER      NOT NULL,
    "ROW"     VARCHAR(5)   NOT NULL,
    TIPSVODA  INTEGER      DEFAULT 0,
    N1        NUMERIC(18,2),
    N2        NUMERIC(18,2),
    N3        NUMERIC(18,2),
    N4        NUMERIC(18,2),
    N5        NUMERIC(18,2),
    N6        NUMERIC(18,2),
    N7        NUMERIC(18,2),
    N8        NUMERIC(18,2),
    N9        NUMERIC(18,2),
    N10       NUMERIC(18,2),
    N11       NUMERIC(18,2),
    N12       NUMERIC(18,2),
    N13       NUMERIC(18,2),
    N14       NUMERIC(18,2),
    N15       NUMERIC(18,2),
    N16       NUMERIC(18,2),
    N17       NUMERIC(18,2),
    N18       NUMERIC(18,2),
    N19       NUMERIC(18,2),
    N20       NUMERIC(18,2),
    N21       NUMERIC(18,2),
    N22       NUMERIC(18,2),
    N23       NUMERIC(18,2),
    N24       NUMERIC(18,2),
    N25       NUMERIC(18,2),
    N26       NUMERIC(18,2),
    N27       NUMERIC(18,2),
    N28       NUMERIC(18,2),
    N29       NUMERIC(18,2),
    N30       NUMERIC(18,2),
    C1        VARCHAR(125),
    C2        VARCHAR(125),
    C3        VARCHAR(125),
    C4        VARCHAR(125),
    C5        VARCHAR(125),
    C6        VARCHAR(125),
    C7        VARCHAR(125),
    C8        VARCHAR(125),
    C9        VARCHAR(125),
    C10       VARCHAR(125),
    C11       VARCHAR(125),
    C12       VARCHAR(125),
    S1        VARCHAR(8),
    S2        VARCHAR(8),
    S3        VARCHAR(8),
    S4        VARCHAR(8),
    S5        VARCHAR(8),
    S6        VARCHAR(6),
    S7        VARCHAR(6),
    S8        VARCHAR(6),
    S9        VARCHAR(6),
    S10       VARCHAR(6),
    S11       VARCHAR(6),
    S12       VARCHAR(6),
    S13       VARCHAR(6),
    S14       VARCHAR(6),
    S15       VARCHAR(6),
    S16       VARCHAR(6),
    S17       VARCHAR(6),
    S18       VARCHAR(6),
    S19       VARCHAR(6),
    S20       VARCHAR(6),
    S21       VARCHAR(6),
    S22       VARCHAR(6),
    D1        DATE,
    D2        DATE,
    D3        DATE,
    D4        DATE,
    D5        DATE,
    D6        DATE,
    D7        DATE,
    D8        DATE,
    D9        DATE,
    D10       DATE,
    D11       DATE,
    D12       DATE,
    AUTOINC   INTEGER      NOT NULL
);

/* Themes: the periodicity class PERIOD is one of кв, пг, мс, гд. */
CREATE TABLE GRPNAME (
    A       VARCHAR(3)   NOT NULL,
    B       VARCHAR(254),
    PERIOD  VARCHAR(2),
    CONSTRAINT PK_GRPNAME PRIMARY KEY (A)
);

/* Report tables. FORMKOD: form number (1-3), section (4-5), two more.
   TBLKOD: characters 3-6 are the table code shown to users. */
CREATE TABLE TBLNAME (
    TBLNAME        VARCHAR(3),
    FORMKOD        VARCHAR(7),
    TBLKOD         VARCHAR(6),
    NTBL           VARCHAR(3)   NOT NULL,
    B              VARCHAR(100),
    VIDSVODA       VARCHAR(30),
    KOLROW         VARCHAR(3),
    FROMTBL        VARCHAR(254),
    ALIGNGR        VARCHAR(1),
    ALIGNGR_800    VARCHAR(1),
    ORDERSP        VARCHAR(3),
    PODPIS         VARCHAR(1),
    ISBOLD         VARCHAR(10),
    GETCELLPARAMS  VARCHAR(102),
    CONSTRAINT PK_TBLNAME PRIMARY KEY (NTBL)
);

/* Group tables made from other tables (FROMTBL: source numbers split by semicolons). */
CREATE TABLE TBLNAMES (
    TBLNAME   VARCHAR(3),
    FORMKOD   VARCHAR(7),
    TBLKOD    VARCHAR(6),
    NTBL      VARCHAR(3)   NOT NULL,
    B         VARCHAR(100),
    VIDSVODA  VARCHAR(30),
    KOLROW    VARCHAR(3),
    FROMTBL   VARCHAR(254),
    ORDERSP   VARCHAR(3),
    CONSTRAINT PK_TBLNAMES PRIMARY KEY (NTBL)
);

/* Rows of report tables, one set per structure year GOD (null when the
   table does not change over the years). C is FORMKOD followed by TBLKOD.
   A row is identified by TBL, GOD and A: the unique index ROWS_TBL_GOD_A
   (02_indexes.sql) stands for the key, since GOD may be null. */
CREATE TABLE "ROWS" (
    A     VARCHAR(3)    NOT NULL,
    B     VARCHAR(254),
    C     VARCHAR(13)   NOT NULL,
    NEXT  VARCHAR(3),
    A1    VARCHAR(50),
    A2    VARCHAR(50),
    A3    VARCHAR(50),
    A4    VARCHAR(50),
    A5    VARCHAR(50),
    ITEM  SMALLINT,
    TBL   INTEGER       NOT NULL,
    GOD   SMALLINT
);

/* Columns of report tables, one set per structure year GOD (null when the
   table does not change over the years), shown in NEXT order. RUS is the
   caption, optionally followed by an equals sign and the width in pixels. */
CREATE TABLE COLUMNS (
    ENG         VARCHAR(10)   NOT NULL,
    AUTOINC     INTEGER       NOT NULL,
    TBL         INTEGER       NOT NULL,
    RUS         VARCHAR(100)  NOT NULL,
    NSTR        VARCHAR(2),
    SPR         VARCHAR(8),
    RDONLY      VARCHAR(1),
    NOEMP       VARCHAR(1),
    COUNTAS     VARCHAR(3),
    DECIMAL_FM  VARCHAR(1),
    NEXT        INTEGER,
    SPR_B       VARCHAR(8),
    GOD         SMALLINT,
    FORMULA     VARCHAR(100),
    CONSTRAINT PK_COLUMNS PRIMARY KEY (AUTOINC)
);

/* Coloured cells: TBLNAME is the table number without leading zeros,
   ROWS a comma-separated list of row numbers, COLORFLD gray or yellow. */
CREATE TABLE CELLS (
    AUTOINC   INTEGER       NOT NULL,
    TBLNAME   VARCHAR(3),
    "ROWS"    VARCHAR(250),
    COL       VARCHAR(3),
    COLORFLD  VARCHAR(6),
    CONSTRAINT PK_CELLS PRIMARY KEY (AUTOINC)
);

/* Institutions and consolidated territories. A = two characters + C.
   A3 lists the four-character C codes of the members of a territory. */
CREATE TABLE KODIF (
    A      VARCHAR(8)    NOT NULL,
    C      VARCHAR(6)    NOT NULL,
    B      VARCHAR(100)  NOT NULL,
    B1     VARCHAR(255)  NOT NULL,
    A3     VARCHAR(222),
    RAION  VARCHAR(4)    NOT NULL,
    A2     VARCHAR(6),
    CONSTRAINT PK_KODIF PRIMARY KEY (A)
);

/* Reporting periods. POS gives the fixed list order that windows rely on:
   read them with ORDER BY POS. */
CREATE TABLE PERIOD (
    A    VARCHAR(3)   NOT NULL,
    B    VARCHAR(50),
    POS  INTEGER      NOT NULL,
    CONSTRAINT PK_PERIOD PRIMARY KEY (A)
);

/* Lookup groups. A code is unique within its group GR only: several groups
   use the same small numeric codes. */
CREATE TABLE SPRDATE (
    A   VARCHAR(6)   NOT NULL,
    B   VARCHAR(50),
    GR  VARCHAR(8)   NOT NULL,
    CONSTRAINT PK_SPRDATE PRIMARY KEY (GR, A)
);

/* Positions. PERS is a code of the lookup group personal, C the row number
   in the staff form, ST_ALL and ST_SV numbers of posts. */
CREATE TABLE DOLGN (
    A       VARCHAR(3)     NOT NULL,
    PERS    VARCHAR(3),
    B       VARCHAR(50),
    COMM    VARCHAR(150),
    C       INTEGER,
    ST_ALL  NUMERIC(18,2),
    ST_SV   NUMERIC(18,2),
    CONSTRAINT PK_DOLGN PRIMARY KEY (A)
);

/* Specialities. */
CREATE TABLE SPEC (
    A       VARCHAR(3)   NOT NULL,
    B       VARCHAR(50),
    PROFIL  VARCHAR(10),
    KOD     VARCHAR(6),
    CONSTRAINT PK_SPEC PRIMARY KEY (A)
);

/* Settings shared by all workstations: one row per key A. */
CREATE TABLE NASTR (
    AUTOINC  INTEGER       NOT NULL,
    A        VARCHAR(10)   NOT NULL,
    B        VARCHAR(255),
    CONSTRAINT PK_NASTR PRIMARY KEY (AUTOINC),
    CONSTRAINT UQ_NASTR_A UNIQUE (A)
);

/* Users of the password system. A is the user name; B holds the Argon2id
   hash string of the password (never a reversible form). C, D, E are T or F
   flags: administrator, may view every table, may edit every table. F and G
   list the editable and viewable table numbers (TBLNAME.NTBL with leading
   zeros, each followed by ';'): 4 characters a table, so 4000 hold every one
   of the 1000 possible three-digit numbers. */
CREATE TABLE UST3 (
    AUTOINC  INTEGER       NOT NULL,
    A        VARCHAR(10)   NOT NULL,
    B        VARCHAR(128),
    C        VARCHAR(1),
    D        VARCHAR(1),
    E        VARCHAR(1),
    F        VARCHAR(4000),
    G        VARCHAR(4000),
    CONSTRAINT PK_UST3 PRIMARY KEY (AUTOINC),
    CONSTRAINT UQ_UST3_A UNIQUE (A)
);

/* Ranges of control (USLK) and autocalc (USLC) condition numbers per
   report table FORMA (NTBL with leading zeros). */
CREATE TABLE USLK (
    AUTOINC  INTEGER      NOT NULL,
    FORMA    VARCHAR(3),
    USL1     VARCHAR(8)   NOT NULL,
    USL2     VARCHAR(8)   NOT NULL,
    CONSTRAINT PK_USLK PRIMARY KEY (AUTOINC)
);

CREATE TABLE USLC (
    AUTOINC  INTEGER      NOT NULL,
    FORMA    VARCHAR(3),
    USL1     VARCHAR(8)   NOT NULL,
    USL2     VARCHAR(8)   NOT NULL,
    CONSTRAINT PK_USLC PRIMARY KEY (AUTOINC)
);

/* Control conditions (POKAZ) and autocalc formulas (POKAZC), numbered by
   eight digits. MG marks an inter-year condition with its form and section. */
CREATE TABLE POKAZ (
    A1  VARCHAR(8)     NOT NULL,
    A2  VARCHAR(254)   NOT NULL,
    MG  VARCHAR(5),
    CONSTRAINT PK_POKAZ PRIMARY KEY (A1)
);

CREATE TABLE POKAZC (
    A1  VARCHAR(8)     NOT NULL,
    A2  VARCHAR(254)   NOT NULL,
    CONSTRAINT PK_POKAZC PRIMARY KEY (A1)
);

/* Tables of equal layout: data of table A may be copied or moved to any
   table listed in B (numbers with leading zeros, split by semicolons). */
CREATE TABLE MOVE (
    AUTOINC  INTEGER       NOT NULL,
    A        VARCHAR(3),
    B        VARCHAR(100),
    CONSTRAINT PK_MOVE PRIMARY KEY (AUTOINC)
);

/* Result of the column array: one record per table row, N1..N99 the values
   of the members of the chosen territory. */
CREATE TABLE GRARRAY (
    AUTOINC   INTEGER      NOT NULL,
    NTBL      INTEGER,
    LPU       VARCHAR(6),
    PERIOD    VARCHAR(3),
    GOD       INTEGER,
    "ROW"     VARCHAR(3),
    N1        NUMERIC(18,2),
    N2        NUMERIC(18,2),
    N3        NUMERIC(18,2),
    N4        NUMERIC(18,2),
    N5        NUMERIC(18,2),
    N6        NUMERIC(18,2),
    N7        NUMERIC(18,2),
    N8        NUMERIC(18,2),
    N9        NUMERIC(18,2),
    N10       NUMERIC(18,2),
    N11       NUMERIC(18,2),
    N12       NUMERIC(18,2),
    N13       NUMERIC(18,2),
    N14       NUMERIC(18,2),
    N15       NUMERIC(18,2),
    N16       NUMERIC(18,2),
    N17       NUMERIC(18,2),
    N18       NUMERIC(18,2),
    N19       NUMERIC(18,2),
    N20       NUMERIC(18,2),
    N21       NUMERIC(18,2),
    N22       NUMERIC(18,2),
    N23       NUMERIC(18,2),
    N24       NUMERIC(18,2),
    N25       NUMERIC(18,2),
    N26       NUMERIC(18,2),
    N27       NUMERIC(18,2),
    N28       NUMERIC(18,2),
    N29       NUMERIC(18,2),
    N30       NUMERIC(18,2),
    N31       NUMERIC(18,2),
    N32       NUMERIC(18,2),
    N33       NUMERIC(18,2),
    N34       NUMERIC(18,2),
    N35       NUMERIC(18,2),
    N36       NUMERIC(18,2),
    N37       NUMERIC(18,2),
    N38       NUMERIC(18,2),
    N39       NUMERIC(18,2),
    N40       NUMERIC(18,2),
    N41       NUMERIC(18,2),
    N42       NUMERIC(18,2),
    N43       NUMERIC(18,2),
    N44       NUMERIC(18,2),
    N45       NUMERIC(18,2),
    N46       NUMERIC(18,2),
    N47       NUMERIC(18,2),
    N48       NUMERIC(18,2),
    N49       NUMERIC(18,2),
    N50       NUMERIC(18,2),
    N51       NUMERIC(18,2),
    N52       NUMERIC(18,2),
    N53       NUMERIC(18,2),
    N54       NUMERIC(18,2),
    N55       NUMERIC(18,2),
    N56       NUMERIC(18,2),
    N57       NUMERIC(18,2),
    N58       NUMERIC(18,2),
    N59       NUMERIC(18,2),
    N60       NUMERIC(18,2),
    N61       NUMERIC(18,2),
    N62       NUMERIC(18,2),
    N63       NUMERIC(18,2),
    N64       NUMERIC(18,2),
    N65       NUMERIC(18,2),
    N66       NUMERIC(18,2),
    N67       NUMERIC(18,2),
    N68       NUMERIC(18,2),
    N69       NUMERIC(18,2),
    N70       NUMERIC(18,2),
    N71       NUMERIC(18,2),
    N72       NUMERIC(18,2),
    N73       NUMERIC(18,2),
    N74       NUMERIC(18,2),
    N75       NUMERIC(18,2),
    N76       NUMERIC(18,2),
    N77       NUMERIC(18,2),
    N78       NUMERIC(18,2),
    N79       NUMERIC(18,2),
    N80       NUMERIC(18,2),
    N81       NUMERIC(18,2),
    N82       NUMERIC(18,2),
    N83       NUMERIC(18,2),
    N84       NUMERIC(18,2),
    N85       NUMERIC(18,2),
    N86       NUMERIC(18,2),
    N87       NUMERIC(18,2),
    N88       NUMERIC(18,2),
    N89       NUMERIC(18,2),
    N90       NUMERIC(18,2),
    N91       NUMERIC(18,2),
    N92       NUMERIC(18,2),
    N93       NUMERIC(18,2),
    N94       NUMERIC(18,2),
    N95       NUMERIC(18,2),
    N96       NUMERIC(18,2),
    N97       NUMERIC(18,2),
    N98       NUMERIC(18,2),
    N99       NUMERIC(18,2),
    WORKKEY   INTEGER,
    CONSTRAINT PK_GRARRAY PRIMARY KEY (AUTOINC)
);

/* Indicators of the analytic tables with the region (OBL) and federal (RF)
   reference values. */
CREATE TABLE ANALYTIC (
    AUTOINC  INTEGER        NOT NULL,
    NAIM     VARCHAR(100),
    NTBL     INTEGER,
    TBL      VARCHAR(100),
    LPU      VARCHAR(6),
    PERIOD   VARCHAR(3),
    GOD      INTEGER,
    "ROW"    VARCHAR(3),
    ROW_B    VARCHAR(100),
    COL      VARCHAR(10),
    RUS      VARCHAR(100),
    OBL      NUMERIC(18,2),
    RF       NUMERIC(18,2),
    CONSTRAINT PK_ANALYTIC PRIMARY KEY (AUTOINC)
);

/* Report forms filled from spreadsheet templates (file A.xls of the xlss
   folder). RANGBEG and RANGEND are written as row, vertical bar, column. */
CREATE TABLE TBLEXCEL (
    A        INTEGER        NOT NULL,
    B        VARCHAR(150),
    TBLNAME  VARCHAR(3),
    RANGBEG  VARCHAR(11),
    RANGEND  VARCHAR(11),
    CONSTRAINT PK_TBLEXCEL PRIMARY KEY (A)
);

/* Work tables of the yearly theme generation, filled by an outside loader:
   columns (GRF), rows (STR) and control conditions (PKZ) of the forms. */
CREATE TABLE GRF (
    A1     VARCHAR(11),
    A1TMP  VARCHAR(9),
    A2     VARCHAR(69)
);

CREATE TABLE STR (
    A1     VARCHAR(12),
    A1TMP  VARCHAR(9),
    A2     VARCHAR(68)
);

CREATE TABLE PKZ (
    A1  VARCHAR(8),
    A2  VARCHAR(254)
);

/* A reference table that the program only copies in reference-book files. */
CREATE TABLE AHH (
    AUTOINC  INTEGER        NOT NULL,
    A        VARCHAR(10),
    B        VARCHAR(255),
    CONSTRAINT PK_AHH PRIMARY KEY (AUTOINC)
);

/* One row per report key that has been written (TABNAME 'TBL' or 'SVOD',
   NTBL, LPU, PERIOD, GOD). Every writer that may add rows to a key updates
   the key's row first, inside its own transaction, so that two writers of
   one key never run at the same time. Older databases get the table at
   their first write (the same definition in src/db/KeyLock.cpp). */
CREATE TABLE KEYLOCK (
    TABNAME  VARCHAR(8)   NOT NULL,
    NTBL     INTEGER      NOT NULL,
    LPU      VARCHAR(8)   NOT NULL,
    PERIOD   VARCHAR(5)   NOT NULL,
    GOD      INTEGER      NOT NULL,
    STAMP    TIMESTAMP,
    CONSTRAINT PK_KEYLOCK PRIMARY KEY (TABNAME, NTBL, LPU, PERIOD, GOD)
);

/* The member codes (KODIF.C) a statement selects data rows by, one set
   per SETNO, each code once; the rows belong to the attachment that wrote
   them. Statements join MEMBER_SET -> KODIF -> TBL/SVOD, so a territory of
   any size needs no list of values. Older databases get the table at
   their first start (the same definition in src/db/MemberSet.cpp). */
CREATE GLOBAL TEMPORARY TABLE MEMBER_SET (
    SETNO  INTEGER     NOT NULL,
    CODE   VARCHAR(6)  NOT NULL,
    CONSTRAINT PK_MEMBER_SET PRIMARY KEY (SETNO, CODE)
) ON COMMIT PRESERVE ROWS;

COMMIT;
