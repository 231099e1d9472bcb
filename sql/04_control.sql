/*
  Control conditions and autocalc formulas inside the database.

    KONT     (selectable)  checks one condition of POKAZ for a report key and
                           returns one row per violated instance;
    CALC     (executable)  evaluates one formula of POKAZC and stores its
                           value into the key's data row;
    FINDVAR  (selectable)  reads one cell by its printed column number;
    SAVEVAR  (selectable)  writes one cell by its printed column number.

  How a text is evaluated
  -----------------------
  A text is never executed as written. CTL_TOKENIZE splits it into tokens
  (numbers, cell references, + - * / ( ) ABS, comparisons, & | ; and a
  leading %); anything else - letters other than ABS, quotes, "--", "/*",
  unknown characters - makes the text an error. References are resolved to
  table numbers (TBLNAME, then TBLNAMES) and to a source table (TBL or
  SVOD); period codes of "#" suffixes must exist in PERIOD and travel as
  statement parameters, never as text.

  The compiler then builds SQL from the tokens alone: numbers become double
  literals in parentheses, references become reads of N1..N30 chosen by
  index, operators are copied, a divisor is wrapped in NULLIF so that a
  division by zero yields NULL. Every statement takes the key as named
  parameters (:LPU, :PER, :GOD, :DK and :P1..:P8 for "#" periods).

  A control condition compiles into two statements:
  - the filter: one pass over the instance rows (the records of the first
    "*"-row table in the key's data) with the condition written out for
    every instance column; it returns the records that break the
    condition in at least one column (only for texts with a "*" row);
  - the detail: for one record (or for the text as a whole when it has no
    "*" row) one row per violated instance column, with the formatted
    values of the references and of both sides of every comparison, from
    which KONT fills its three result columns.
  Cells of fixed rows are summed once per statement in derived tables that
  are joined before the instance rows; "*" rows of other tables are read
  by correlated subqueries.

  A formula compiles into one SELECT of its value; CALC writes it with a
  bound parameter into the column N<k> of the target row.

  The compiled form is kept in CTL_CACHE, keyed by kind, number, theme,
  source and year (the year decides the structure year of the "*"
  columns), and checked against the text (a changed text compiles again)
  and against CTL_META_STAMP, a sequence that the triggers below advance
  whenever the table metadata that a compilation reads changes. The cache
  row is written in the caller's transaction; when another transaction
  holds it, the compiled form serves this call and is not kept.
*/

CREATE SEQUENCE CTL_META_STAMP;

CREATE EXCEPTION CTL_ERROR 'Ошибка в условии';

/* Compiled texts. KIND is K (control, POKAZ) or C (autocalc, POKAZC). */
CREATE TABLE CTL_CACHE (
    KIND        CHAR(1)        NOT NULL,
    A1          VARCHAR(8)     NOT NULL,
    THEME       VARCHAR(3)     NOT NULL,
    ISSVOD      VARCHAR(1)     NOT NULL,
    GOD         INTEGER        NOT NULL,
    STAMP       BIGINT         NOT NULL,
    SRC_TEXT    VARCHAR(254)   NOT NULL,
    ERR         VARCHAR(500),
    RELATIVE    SMALLINT,
    ROWSTAR     SMALLINT,
    NOINST      SMALLINT,
    NREF        SMALLINT,
    ATOMS       VARCHAR(100),
    REFORM      VARCHAR(1000),
    EXTT        VARCHAR(1000),
    P1          VARCHAR(5),
    P2          VARCHAR(5),
    P3          VARCHAR(5),
    P4          VARCHAR(5),
    P5          VARCHAR(5),
    P6          VARCHAR(5),
    P7          VARCHAR(5),
    P8          VARCHAR(5),
    FILTER_SQL  BLOB SUB_TYPE TEXT,
    DETAIL_SQL  BLOB SUB_TYPE TEXT,
    TGT_SRC     VARCHAR(4),
    TGT_NTBL    INTEGER,
    TGT_ROW     VARCHAR(3),
    TGT_COL     SMALLINT,
    CONSTRAINT PK_CTL_CACHE PRIMARY KEY (KIND, A1, THEME, ISSVOD, GOD)
);

/* The result of the latest compilation of this transaction (one row). */
CREATE GLOBAL TEMPORARY TABLE CTL_CUR (
    ERR         VARCHAR(500),
    RELATIVE    SMALLINT,
    ROWSTAR     SMALLINT,
    NOINST      SMALLINT,
    NREF        SMALLINT,
    ATOMS       VARCHAR(100),
    REFORM      VARCHAR(1000),
    EXTT        VARCHAR(1000),
    P1          VARCHAR(5),
    P2          VARCHAR(5),
    P3          VARCHAR(5),
    P4          VARCHAR(5),
    P5          VARCHAR(5),
    P6          VARCHAR(5),
    P7          VARCHAR(5),
    P8          VARCHAR(5),
    FILTER_SQL  BLOB SUB_TYPE TEXT,
    DETAIL_SQL  BLOB SUB_TYPE TEXT,
    TGT_SRC     VARCHAR(4),
    TGT_NTBL    INTEGER,
    TGT_ROW     VARCHAR(3),
    TGT_COL     SMALLINT
) ON COMMIT DELETE ROWS;

/* Tokens of the text being compiled.
   KIND: N number, R reference, O + - * /, L (, P ), A ABS, C comparison,
         & and, | or, ; implication.
   References: RNO their number in the text, NTBL and SRC the table read,
   YOFF the year offset, PIDX the "#" period (0: the key's period), ROWK
   and COLK F fixed / G range / S star, R1 R2 and C1 C2 the codes, GNO the
   fixed-row group, DRV 1 when the reference reads the instance record. */
CREATE GLOBAL TEMPORARY TABLE CTL_TOK (
    SEQ      INTEGER      NOT NULL,
    KIND     CHAR(1)      NOT NULL,
    TXT      VARCHAR(60),
    POS      INTEGER,
    NUMSQL   VARCHAR(60),
    UN       SMALLINT     DEFAULT 0,
    CLOSERS  SMALLINT     DEFAULT 0,
    RNO      SMALLINT,
    NTBL     INTEGER,
    SRC      VARCHAR(4),
    YOFF     INTEGER,
    PIDX     SMALLINT,
    ROWK     CHAR(1),
    R1       VARCHAR(3),
    R2       VARCHAR(3),
    COLK     CHAR(1),
    C1       SMALLINT,
    C2       SMALLINT,
    GNO      SMALLINT,
    DRV      SMALLINT     DEFAULT 0
) ON COMMIT DELETE ROWS;

/* Atoms of a control condition: a comparison (C) of the token ranges
   L1..L2 and R1..R2, or a bare expression (B) in L1..L2; SEP is the
   connective that follows the atom (& | ;) or empty for the last one. */
CREATE GLOBAL TEMPORARY TABLE CTL_ATOM (
    ANO   INTEGER      NOT NULL,
    KIND  CHAR(1)      NOT NULL,
    REL   VARCHAR(2),
    L1    INTEGER,
    L2    INTEGER,
    R1    INTEGER,
    R2    INTEGER,
    SEP   VARCHAR(1),
    POS   INTEGER
) ON COMMIT DELETE ROWS;

/* Fixed-row groups: the cells of one table, source, year, period and row
   (or row range), summed once per statement; MASK marks the columns read. */
CREATE GLOBAL TEMPORARY TABLE CTL_GRP (
    GNO   INTEGER      NOT NULL,
    NTBL  INTEGER,
    SRC   VARCHAR(4),
    YOFF  INTEGER,
    PIDX  SMALLINT,
    ROWK  CHAR(1),
    R1    VARCHAR(3),
    R2    VARCHAR(3),
    MASK  VARCHAR(30)
) ON COMMIT DELETE ROWS;

COMMIT;

SET TERM ^ ;

/* ------------------------------------------------------------------------
   Invalidation of compiled texts: any change of the tables a compilation
   reads advances the stamp, at once and again when the changing
   transaction commits (so that another workstation that compiled against
   the old rows in between compiles again). */
CREATE PROCEDURE CTL_META_TOUCH
AS
DECLARE X BIGINT;
BEGIN
  X = GEN_ID(CTL_META_STAMP, 1);
  X = RDB$SET_CONTEXT('USER_TRANSACTION', 'CTL_META', '1');
END^

CREATE TRIGGER CTL_META_TBLNAME FOR TBLNAME
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE CTL_META_TOUCH;
END^

CREATE TRIGGER CTL_META_TBLNAMES FOR TBLNAMES
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE CTL_META_TOUCH;
END^

CREATE TRIGGER CTL_META_COLUMNS FOR COLUMNS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE CTL_META_TOUCH;
END^

CREATE TRIGGER CTL_META_GRPNAME FOR GRPNAME
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE CTL_META_TOUCH;
END^

CREATE TRIGGER CTL_META_PERIOD FOR PERIOD
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  EXECUTE PROCEDURE CTL_META_TOUCH;
END^

CREATE TRIGGER CTL_META_COMMIT
ACTIVE ON TRANSACTION COMMIT POSITION 10
AS
DECLARE X BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CTL_META') IS NOT NULL) THEN
  BEGIN
    X = GEN_ID(CTL_META_STAMP, 1);
    X = RDB$SET_CONTEXT('USER_TRANSACTION', 'CTL_META', NULL);
  END
END^

/* ------------------------------------------------------------------------
   Small helpers. */

/* A value as the control log shows it: two decimals, rounded half away
   from zero, without ".00" for whole numbers (30, 0.20, -1). */
CREATE FUNCTION CTL_FMT (V DOUBLE PRECISION)
RETURNS VARCHAR(40)
AS
DECLARE N NUMERIC(18,2);
DECLARE S VARCHAR(40);
BEGIN
  IF (V IS NULL) THEN
    RETURN '';
  IF (ABS(V) < 9e15) THEN
  BEGIN
    N = V;
    S = CAST(N AS VARCHAR(40));
    IF (RIGHT(S, 3) = '.00') THEN
      S = SUBSTRING(S FROM 1 FOR CHAR_LENGTH(S) - 3);
    RETURN S;
  END
  RETURN CAST(V AS VARCHAR(40));
END^

/* True when the N characters of S from position I are all digits. */
CREATE FUNCTION CTL_DIGITS (S VARCHAR(254), I INTEGER, N INTEGER)
RETURNS BOOLEAN
AS
DECLARE P VARCHAR(254);
BEGIN
  P = SUBSTRING(S FROM I FOR N);
  RETURN CHAR_LENGTH(P) = N AND P SIMILAR TO '[0-9]+';
END^

/* Letters (Latin and Cyrillic), digits, "_" and "$": the characters of
   words and of the inside of numbers and references. */
CREATE FUNCTION CTL_WORDCHAR (CH VARCHAR(1))
RETURNS BOOLEAN
AS
BEGIN
  RETURN CH BETWEEN 'A' AND 'Z' OR CH BETWEEN 'a' AND 'z' OR CH BETWEEN '0' AND '9'
      OR CH BETWEEN 'А' AND 'я' OR CH IN ('Ё', 'ё', '_', '$');
END^

/* Column masks: thirty characters, "1" at the index of every column. */
CREATE FUNCTION CTL_MASKRANGE (A INTEGER, B INTEGER)
RETURNS VARCHAR(30)
AS
DECLARE M VARCHAR(30) = '';
DECLARE J INTEGER = 1;
BEGIN
  WHILE (J <= 30) DO
  BEGIN
    M = M || IIF(J BETWEEN A AND B, '1', '0');
    J = J + 1;
  END
  RETURN M;
END^

CREATE FUNCTION CTL_MASKOR (A VARCHAR(30), B VARCHAR(30))
RETURNS VARCHAR(30)
AS
DECLARE M VARCHAR(30) = '';
DECLARE J INTEGER = 1;
BEGIN
  WHILE (J <= 30) DO
  BEGIN
    M = M || IIF(SUBSTRING(A FROM J FOR 1) = '1' OR SUBSTRING(B FROM J FOR 1) = '1', '1', '0');
    J = J + 1;
  END
  RETURN M;
END^

/* The statement's first stream: it takes every named parameter once (a
   statement must use all the parameters it is given). */
CREATE FUNCTION CTL_KEYSQL
RETURNS VARCHAR(500)
AS
BEGIN
  RETURN '(select cast(:LPU as varchar(8)) lpu, cast(:PER as varchar(5)) per, cast(:GOD as integer) god, '
      || 'cast(:DK as char(8) character set octets) dk, '
      || 'cast(:P1 as varchar(5)) p1, cast(:P2 as varchar(5)) p2, cast(:P3 as varchar(5)) p3, '
      || 'cast(:P4 as varchar(5)) p4, cast(:P5 as varchar(5)) p5, cast(:P6 as varchar(5)) p6, '
      || 'cast(:P7 as varchar(5)) p7, cast(:P8 as varchar(5)) p8 from rdb$database) k';
END^

/* ------------------------------------------------------------------------
   Scanner: fills CTL_TOK from the text, resolves references, and builds
   the two templates of the log lines: REFORM (references with "{R}" and
   "{C}" in place of "*" items) and EXTT (every reference as "{n}").
   KIND is K for a control condition (a leading "%" is allowed), C for a
   formula. */
CREATE PROCEDURE CTL_TOKENIZE (KIND CHAR(1), TXT VARCHAR(254), THEME VARCHAR(3), ISSVOD VARCHAR(1))
RETURNS (ERR VARCHAR(500), RELATIVE SMALLINT, NREF SMALLINT, REFORM VARCHAR(1000), EXTT VARCHAR(1000),
         P1 VARCHAR(5), P2 VARCHAR(5), P3 VARCHAR(5), P4 VARCHAR(5),
         P5 VARCHAR(5), P6 VARCHAR(5), P7 VARCHAR(5), P8 VARCHAR(5))
AS
DECLARE I INTEGER;
DECLARE J INTEGER;
DECLARE K INTEGER;
DECLARE N INTEGER;
DECLARE SEQ INTEGER = 0;
DECLARE CH VARCHAR(1);
DECLARE CH2 VARCHAR(1);
DECLARE NPER SMALLINT = 0;
DECLARE W VARCHAR(254);
DECLARE IP VARCHAR(254);
DECLARE FP VARCHAR(254);
DECLARE FTXT VARCHAR(6);
DECLARE FF VARCHAR(3);
DECLARE SS VARCHAR(2);
DECLARE TT VARCHAR(4);
DECLARE ROWK CHAR(1);
DECLARE R1 VARCHAR(3);
DECLARE R2 VARCHAR(3);
DECLARE ROWTXT VARCHAR(20);
DECLARE COLK CHAR(1);
DECLARE C1 SMALLINT;
DECLARE C2 SMALLINT;
DECLARE COLTXT VARCHAR(20);
DECLARE SUFTXT VARCHAR(60);
DECLARE YOFF INTEGER;
DECLARE HAVEY SMALLINT;
DECLARE PC VARCHAR(5);
DECLARE CODE VARCHAR(5);
DECLARE PIDX SMALLINT;
DECLARE NT INTEGER;
DECLARE NTXT VARCHAR(3);
DECLARE CLS VARCHAR(2);
DECLARE DIRECT BOOLEAN;
DECLARE SRC VARCHAR(4);
DECLARE RSTART INTEGER;
DECLARE P INTEGER;
BEGIN
  RELATIVE = 0;
  NREF = 0;
  REFORM = '';
  EXTT = '';
  N = CHAR_LENGTH(TXT);
  I = 1;
  WHILE (I <= N AND SUBSTRING(TXT FROM I FOR 1) IN (' ', ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13))) DO
    I = I + 1;
  IF (KIND = 'K' AND SUBSTRING(TXT FROM I FOR 1) = '%') THEN
  BEGIN
    RELATIVE = 1;
    I = I + 1;
  END

  WHILE (I <= N) DO
  BEGIN
    CH = SUBSTRING(TXT FROM I FOR 1);
    CH2 = SUBSTRING(TXT FROM I + 1 FOR 1);

    IF (CH IN (' ', ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13))) THEN
    BEGIN
      REFORM = REFORM || ' ';
      EXTT = EXTT || ' ';
      I = I + 1;
      CONTINUE;
    END

    /* a reference: three digits, optionally "." and two digits, then "," */
    IF (CTL_DIGITS(TXT, I, 3) AND (SUBSTRING(TXT FROM I + 3 FOR 1) = ','
        OR (SUBSTRING(TXT FROM I + 3 FOR 1) = '.' AND CTL_DIGITS(TXT, I + 4, 2)
            AND SUBSTRING(TXT FROM I + 6 FOR 1) = ','))) THEN
    BEGIN
      RSTART = I;
      FF = SUBSTRING(TXT FROM I FOR 3);
      SS = '00';
      FTXT = FF;
      K = I + 3;
      IF (SUBSTRING(TXT FROM K FOR 1) = '.') THEN
      BEGIN
        SS = SUBSTRING(TXT FROM K + 1 FOR 2);
        FTXT = FF || '.' || SS;
        K = K + 3;
      END
      K = K + 1;
      IF (NOT CTL_DIGITS(TXT, K, 4) OR SUBSTRING(TXT FROM K + 4 FOR 1) IS DISTINCT FROM ',') THEN
      BEGIN
        ERR = 'неверная ссылка на ячейку (позиция ' || RSTART || ')';
        LEAVE;
      END
      TT = SUBSTRING(TXT FROM K FOR 4);
      K = K + 5;

      /* row item */
      P = K;
      R1 = NULL;
      R2 = NULL;
      IF (SUBSTRING(TXT FROM K FOR 1) = '*') THEN
      BEGIN
        ROWK = 'S';
        K = K + 1;
        IF (CTL_DIGITS(TXT, K, 1)) THEN
        BEGIN
          IF (NOT CTL_DIGITS(TXT, K, 3) OR SUBSTRING(TXT FROM K + 3 FOR 1) IS DISTINCT FROM ':'
              OR NOT CTL_DIGITS(TXT, K + 4, 3)) THEN
          BEGIN
            ERR = 'неверная строка в ссылке (позиция ' || RSTART || ')';
            LEAVE;
          END
          R1 = SUBSTRING(TXT FROM K FOR 3);
          R2 = SUBSTRING(TXT FROM K + 4 FOR 3);
          K = K + 7;
        END
      END
      ELSE IF (CTL_DIGITS(TXT, K, 3)) THEN
      BEGIN
        ROWK = 'F';
        R1 = SUBSTRING(TXT FROM K FOR 3);
        K = K + 3;
        IF (SUBSTRING(TXT FROM K FOR 1) = ':') THEN
        BEGIN
          IF (NOT CTL_DIGITS(TXT, K + 1, 3)) THEN
          BEGIN
            ERR = 'неверная строка в ссылке (позиция ' || RSTART || ')';
            LEAVE;
          END
          ROWK = 'G';
          R2 = SUBSTRING(TXT FROM K + 1 FOR 3);
          K = K + 4;
        END
      END
      ELSE
      BEGIN
        ERR = 'неверная строка в ссылке (позиция ' || RSTART || ')';
        LEAVE;
      END
      IF (R2 IS NOT NULL AND R2 < R1) THEN
      BEGIN
        ERR = 'неверный диапазон строк (позиция ' || RSTART || ')';
        LEAVE;
      END
      ROWTXT = SUBSTRING(TXT FROM P FOR K - P);
      IF (SUBSTRING(TXT FROM K FOR 1) IS DISTINCT FROM ',') THEN
      BEGIN
        ERR = 'неверная ссылка на ячейку (позиция ' || RSTART || ')';
        LEAVE;
      END
      K = K + 1;

      /* column item */
      P = K;
      C1 = NULL;
      C2 = NULL;
      IF (SUBSTRING(TXT FROM K FOR 1) = '*') THEN
      BEGIN
        COLK = 'S';
        K = K + 1;
        IF (CTL_DIGITS(TXT, K, 1)) THEN
        BEGIN
          IF (NOT CTL_DIGITS(TXT, K, 2) OR SUBSTRING(TXT FROM K + 2 FOR 1) IS DISTINCT FROM ':'
              OR NOT CTL_DIGITS(TXT, K + 3, 2)) THEN
          BEGIN
            ERR = 'неверный столбец в ссылке (позиция ' || RSTART || ')';
            LEAVE;
          END
          C1 = CAST(SUBSTRING(TXT FROM K FOR 2) AS SMALLINT);
          C2 = CAST(SUBSTRING(TXT FROM K + 3 FOR 2) AS SMALLINT);
          K = K + 5;
        END
      END
      ELSE IF (CTL_DIGITS(TXT, K, 2)) THEN
      BEGIN
        COLK = 'F';
        C1 = CAST(SUBSTRING(TXT FROM K FOR 2) AS SMALLINT);
        K = K + 2;
        IF (SUBSTRING(TXT FROM K FOR 1) = ':') THEN
        BEGIN
          IF (NOT CTL_DIGITS(TXT, K + 1, 2)) THEN
          BEGIN
            ERR = 'неверный столбец в ссылке (позиция ' || RSTART || ')';
            LEAVE;
          END
          COLK = 'G';
          C2 = CAST(SUBSTRING(TXT FROM K + 1 FOR 2) AS SMALLINT);
          K = K + 3;
        END
      END
      ELSE
      BEGIN
        ERR = 'неверный столбец в ссылке (позиция ' || RSTART || ')';
        LEAVE;
      END
      IF (C1 NOT BETWEEN 1 AND 30 OR C2 NOT BETWEEN 1 AND 30) THEN
      BEGIN
        ERR = 'нет столбца ' || LPAD(IIF(C1 NOT BETWEEN 1 AND 30, C1, C2), 2, '0') || ' (позиция ' || RSTART || ')';
        LEAVE;
      END
      IF (C2 IS NOT NULL AND C2 < C1) THEN
      BEGIN
        ERR = 'неверный диапазон столбцов (позиция ' || RSTART || ')';
        LEAVE;
      END
      COLTXT = SUBSTRING(TXT FROM P FOR K - P);

      /* suffixes: @+n / @-n and #CODE, each at most once */
      P = K;
      YOFF = 0;
      HAVEY = 0;
      PC = NULL;
      WHILE (SUBSTRING(TXT FROM K FOR 1) IN ('@', '#')) DO
      BEGIN
        IF (SUBSTRING(TXT FROM K FOR 1) = '@') THEN
        BEGIN
          IF (HAVEY = 1 OR SUBSTRING(TXT FROM K + 1 FOR 1) NOT IN ('+', '-') OR NOT CTL_DIGITS(TXT, K + 2, 1)) THEN
          BEGIN
            ERR = 'неверный сдвиг года (позиция ' || RSTART || ')';
            LEAVE;
          END
          J = K + 2;
          WHILE (CTL_DIGITS(TXT, J, 1)) DO
            J = J + 1;
          IF (J - K - 2 > 2) THEN
          BEGIN
            ERR = 'неверный сдвиг года (позиция ' || RSTART || ')';
            LEAVE;
          END
          YOFF = CAST(SUBSTRING(TXT FROM K + 2 FOR J - K - 2) AS INTEGER);
          IF (SUBSTRING(TXT FROM K + 1 FOR 1) = '-') THEN
            YOFF = -YOFF;
          HAVEY = 1;
          K = J;
        END
        ELSE
        BEGIN
          IF (PC IS NOT NULL) THEN
          BEGIN
            ERR = 'второй период в ссылке (позиция ' || RSTART || ')';
            LEAVE;
          END
          /* the longest period code that the text continues with */
          FOR SELECT A FROM PERIOD WHERE CHAR_LENGTH(TRIM(A)) > 0 ORDER BY CHAR_LENGTH(TRIM(A)) DESC INTO :CODE DO
          BEGIN
            CODE = TRIM(CODE);
            IF (SUBSTRING(TXT FROM K + 1 FOR CHAR_LENGTH(CODE)) = CODE
                AND CHAR_LENGTH(SUBSTRING(TXT FROM K + 1 FOR CHAR_LENGTH(CODE))) = CHAR_LENGTH(CODE)
                AND NOT CTL_WORDCHAR(SUBSTRING(TXT FROM K + 1 + CHAR_LENGTH(CODE) FOR 1))) THEN
            BEGIN
              PC = CODE;
              LEAVE;
            END
          END
          IF (PC IS NULL) THEN
          BEGIN
            J = K + 1;
            WHILE (J <= N AND (CTL_WORDCHAR(SUBSTRING(TXT FROM J FOR 1)) OR SUBSTRING(TXT FROM J FOR 1) = '-')) DO
              J = J + 1;
            ERR = 'нет периода "' || SUBSTRING(TXT FROM K + 1 FOR MINVALUE(J - K - 1, 10)) || '" (позиция ' || RSTART || ')';
            LEAVE;
          END
          K = K + 1 + CHAR_LENGTH(PC);
        END
      END
      IF (ERR IS NOT NULL) THEN
        LEAVE;
      SUFTXT = SUBSTRING(TXT FROM P FOR K - P);
      CH = SUBSTRING(TXT FROM K FOR 1);
      IF (CTL_WORDCHAR(CH) OR CH IN ('.', ',', ':', '@', '#')) THEN
      BEGIN
        ERR = 'неверная ссылка на ячейку (позиция ' || RSTART || ')';
        LEAVE;
      END

      /* the table: by form, section and table code, the caller's theme first */
      NT = NULL;
      CLS = NULL;
      FOR SELECT T.NTBL, G.PERIOD FROM TBLNAME T LEFT JOIN GRPNAME G ON G.A = T.TBLNAME
          WHERE T.FORMKOD STARTING WITH :FF || :SS AND SUBSTRING(T.TBLKOD FROM 3 FOR 4) = :TT
            AND T.NTBL SIMILAR TO '[0-9]+'
          ORDER BY IIF(T.TBLNAME = :THEME, 0, 1), T.NTBL
          INTO :NTXT, :CLS DO
      BEGIN
        NT = CAST(NTXT AS INTEGER);
        LEAVE;
      END
      IF (NT IS NULL) THEN
        FOR SELECT T.NTBL, G.PERIOD FROM TBLNAMES T LEFT JOIN GRPNAME G ON G.A = T.TBLNAME
            WHERE T.FORMKOD STARTING WITH :FF || :SS AND SUBSTRING(T.TBLKOD FROM 3 FOR 4) = :TT
              AND T.NTBL SIMILAR TO '[0-9]+'
            ORDER BY IIF(T.TBLNAME = :THEME, 0, 1), T.NTBL
            INTO :NTXT, :CLS DO
        BEGIN
          NT = CAST(NTXT AS INTEGER);
          LEAVE;
        END
      IF (NT IS NULL) THEN
      BEGIN
        ERR = 'нет таблицы ' || FTXT || ',' || TT;
        LEAVE;
      END

      /* the period parameter and the source of the rows read */
      PIDX = 0;
      IF (PC IS NOT NULL) THEN
      BEGIN
        PIDX = CASE PC WHEN P1 THEN 1 WHEN P2 THEN 2 WHEN P3 THEN 3 WHEN P4 THEN 4
                       WHEN P5 THEN 5 WHEN P6 THEN 6 WHEN P7 THEN 7 WHEN P8 THEN 8 ELSE 0 END;
        IF (PIDX = 0) THEN
        BEGIN
          NPER = NPER + 1;
          IF (NPER > 8) THEN
          BEGIN
            ERR = 'слишком много разных периодов';
            LEAVE;
          END
          PIDX = NPER;
          IF (NPER = 1) THEN P1 = PC;
          IF (NPER = 2) THEN P2 = PC;
          IF (NPER = 3) THEN P3 = PC;
          IF (NPER = 4) THEN P4 = PC;
          IF (NPER = 5) THEN P5 = PC;
          IF (NPER = 6) THEN P6 = PC;
          IF (NPER = 7) THEN P7 = PC;
          IF (NPER = 8) THEN P8 = PC;
        END
      END
      DIRECT = CASE TRIM(CLS)
                 WHEN 'кв' THEN PC IN ('I', 'II', 'III', 'IV')
                 WHEN 'пг' THEN PC IN ('Iп', 'IIп')
                 WHEN 'мс' THEN PC IN ('01', '02', '03', '04', '05', '06', '07', '08', '09', '10', '11', '12')
                 WHEN 'гд' THEN PC = 'год'
                 ELSE FALSE
               END;
      SRC = TRIM(IIF(ISSVOD = '+' OR (PC IS NOT NULL AND DIRECT IS NOT TRUE), 'SVOD', 'TBL'));

      NREF = NREF + 1;
      SEQ = SEQ + 1;
      INSERT INTO CTL_TOK (SEQ, KIND, TXT, POS, RNO, NTBL, SRC, YOFF, PIDX, ROWK, R1, R2, COLK, C1, C2)
        VALUES (:SEQ, 'R', SUBSTRING(:TXT FROM :RSTART FOR :K - :RSTART), :RSTART, :NREF, :NT, :SRC, :YOFF, :PIDX,
                :ROWK, :R1, :R2, :COLK, :C1, :C2);
      REFORM = REFORM || FTXT || ',' || TT || ',' || IIF(ROWK = 'S', '{R}', ROWTXT) || ','
                      || IIF(COLK = 'S', '{C}', COLTXT) || SUFTXT;
      EXTT = EXTT || '{' || NREF || '}';
      I = K;
      CONTINUE;
    END

    /* a number: digits with an optional fraction */
    IF (CTL_DIGITS(TXT, I, 1) OR (CH = '.' AND CTL_DIGITS(TXT, I + 1, 1))) THEN
    BEGIN
      J = I;
      WHILE (CTL_DIGITS(TXT, J, 1)) DO
        J = J + 1;
      IP = SUBSTRING(TXT FROM I FOR J - I);
      FP = NULL;
      IF (SUBSTRING(TXT FROM J FOR 1) = '.') THEN
      BEGIN
        K = J + 1;
        WHILE (CTL_DIGITS(TXT, K, 1)) DO
          K = K + 1;
        FP = SUBSTRING(TXT FROM J + 1 FOR K - J - 1);
        J = K;
      END
      CH = SUBSTRING(TXT FROM J FOR 1);
      IF (FP = '' OR CTL_WORDCHAR(CH) OR CH IN ('.', ':', '@', '#')
          OR CHAR_LENGTH(IP) + COALESCE(CHAR_LENGTH(FP), 0) > 30) THEN
      BEGIN
        ERR = 'неверное число (позиция ' || I || ')';
        LEAVE;
      END
      IF (CH = ',') THEN
      BEGIN
        ERR = 'неверная ссылка на ячейку (позиция ' || I || ')';
        LEAVE;
      END
      /* The statement reads a literal's digits as one 64-bit integer: at
         most 18 significant digits (zeros in front and, after the point,
         at the end do not count and are dropped). */
      IP = TRIM(LEADING '0' FROM IP);
      FP = TRIM(TRAILING '0' FROM FP);
      IF (CHAR_LENGTH(TRIM(LEADING '0' FROM IP || COALESCE(FP, ''))) > 18) THEN
      BEGIN
        ERR = 'слишком длинное число (позиция ' || I || '): допустимо не более 18 значащих цифр';
        LEAVE;
      END
      SEQ = SEQ + 1;
      INSERT INTO CTL_TOK (SEQ, KIND, TXT, POS, NUMSQL)
        VALUES (:SEQ, 'N', SUBSTRING(:TXT FROM :I FOR :J - :I), :I,
                '(' || IIF(:IP = '', '0', :IP) || IIF(COALESCE(:FP, '') = '', '', '.' || :FP) || 'e0)');
      REFORM = REFORM || SUBSTRING(TXT FROM I FOR J - I);
      EXTT = EXTT || SUBSTRING(TXT FROM I FOR J - I);
      I = J;
      CONTINUE;
    END

    /* a word: only ABS */
    IF (CTL_WORDCHAR(CH)) THEN
    BEGIN
      J = I;
      WHILE (J <= N AND CTL_WORDCHAR(SUBSTRING(TXT FROM J FOR 1))) DO
        J = J + 1;
      W = SUBSTRING(TXT FROM I FOR J - I);
      IF (UPPER(W) <> 'ABS') THEN
      BEGIN
        ERR = 'недопустимое слово "' || SUBSTRING(W FROM 1 FOR 30) || '" (позиция ' || I || ')';
        LEAVE;
      END
      SEQ = SEQ + 1;
      INSERT INTO CTL_TOK (SEQ, KIND, TXT, POS) VALUES (:SEQ, 'A', :W, :I);
      REFORM = REFORM || W;
      EXTT = EXTT || W;
      I = J;
      CONTINUE;
    END

    /* operators and punctuation */
    IF ((CH = '-' AND CH2 = '-') OR (CH = '/' AND CH2 = '*')) THEN
    BEGIN
      ERR = 'комментарий недопустим (позиция ' || I || ')';
      LEAVE;
    END
    W = NULL;
    IF (CH IN ('+', '-', '*', '/')) THEN W = 'O';
    ELSE IF (CH = '(') THEN W = 'L';
    ELSE IF (CH = ')') THEN W = 'P';
    ELSE IF (CH IN ('&', '|', ';')) THEN W = CH;
    ELSE IF (CH IN ('=', '<', '>')) THEN W = 'C';
    IF (W IS NULL) THEN
    BEGIN
      IF (CH IN ('''', '"', '`')) THEN
        ERR = 'кавычки недопустимы (позиция ' || I || ')';
      ELSE IF (CH = '%') THEN
        ERR = 'знак "%" допустим только в начале условия (позиция ' || I || ')';
      ELSE
        ERR = 'недопустимый символ "' || CH || '" (позиция ' || I || ')';
      LEAVE;
    END
    J = I + 1;
    IF ((CH = '<' AND CH2 IN ('=', '>')) OR (CH = '>' AND CH2 = '=')) THEN
      J = I + 2;
    SEQ = SEQ + 1;
    INSERT INTO CTL_TOK (SEQ, KIND, TXT, POS) VALUES (:SEQ, :W, SUBSTRING(:TXT FROM :I FOR :J - :I), :I);
    REFORM = REFORM || SUBSTRING(TXT FROM I FOR J - I);
    EXTT = EXTT || SUBSTRING(TXT FROM I FOR J - I);
    I = J;
  END

  IF (ERR IS NULL AND SEQ = 0) THEN
    ERR = 'пустое условие';
  REFORM = TRIM(REFORM);
  EXTT = TRIM(EXTT);
  SUSPEND;
END^

/* Checks one expression (tokens A..B) and marks its unary signs and the
   ends of its divisors. POS is the position reported when it is empty. */
CREATE PROCEDURE CTL_CHECKEXPR (A INTEGER, B INTEGER, POS INTEGER)
RETURNS (ERR VARCHAR(500))
AS
DECLARE S INTEGER;
DECLARE KIND CHAR(1);
DECLARE TXT VARCHAR(60);
DECLARE P INTEGER;
DECLARE STATE SMALLINT = 0;
DECLARE DEPTH INTEGER = 0;
DECLARE E INTEGER;
DECLARE D INTEGER;
BEGIN
  IF (A > B) THEN
  BEGIN
    ERR = 'нет выражения (позиция ' || POS || ')';
    SUSPEND;
    EXIT;
  END
  /* STATE 0: an operand is expected; 1: after an operand; 2: after ABS */
  FOR SELECT SEQ, KIND, TXT, POS FROM CTL_TOK WHERE SEQ BETWEEN :A AND :B ORDER BY SEQ
      INTO :S, :KIND, :TXT, :P DO
  BEGIN
    IF (STATE = 0) THEN
    BEGIN
      IF (KIND = 'O' AND TXT IN ('+', '-')) THEN
        STATE = 0;
      ELSE IF (KIND IN ('N', 'R')) THEN
        STATE = 1;
      ELSE IF (KIND = 'L') THEN
        DEPTH = DEPTH + 1;
      ELSE IF (KIND = 'A') THEN
        STATE = 2;
      ELSE
      BEGIN
        ERR = 'ожидается число или ссылка (позиция ' || P || ')';
        LEAVE;
      END
    END
    ELSE IF (STATE = 2) THEN
    BEGIN
      IF (KIND <> 'L') THEN
      BEGIN
        ERR = 'после ABS ожидается "(" (позиция ' || P || ')';
        LEAVE;
      END
      DEPTH = DEPTH + 1;
      STATE = 0;
    END
    ELSE
    BEGIN
      IF (KIND = 'O') THEN
        STATE = 0;
      ELSE IF (KIND = 'P') THEN
      BEGIN
        DEPTH = DEPTH - 1;
        IF (DEPTH < 0) THEN
        BEGIN
          ERR = 'лишняя закрывающая скобка (позиция ' || P || ')';
          LEAVE;
        END
      END
      ELSE
      BEGIN
        ERR = 'ожидается знак операции (позиция ' || P || ')';
        LEAVE;
      END
    END
  END
  IF (ERR IS NULL AND STATE <> 1) THEN
    ERR = 'выражение не закончено (позиция ' || P || ')';
  IF (ERR IS NULL AND DEPTH <> 0) THEN
    ERR = 'не закрыта скобка (позиция ' || P || ')';
  IF (ERR IS NOT NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END

  /* a sign is unary at the start and after an operator or "(" */
  UPDATE CTL_TOK T SET UN = 1
    WHERE T.SEQ BETWEEN :A AND :B AND T.KIND = 'O' AND T.TXT IN ('+', '-')
      AND (T.SEQ = :A OR EXISTS (SELECT 1 FROM CTL_TOK Q WHERE Q.SEQ = T.SEQ - 1 AND Q.KIND IN ('O', 'L')));

  /* the divisor of every "/" ends at its factor's last token */
  FOR SELECT SEQ FROM CTL_TOK WHERE SEQ BETWEEN :A AND :B AND KIND = 'O' AND TXT = '/' ORDER BY SEQ INTO :S DO
  BEGIN
    P = S + 1;
    WHILE (EXISTS (SELECT 1 FROM CTL_TOK WHERE SEQ = :P AND KIND = 'O' AND UN = 1)) DO
      P = P + 1;
    SELECT KIND FROM CTL_TOK WHERE SEQ = :P INTO :KIND;
    IF (KIND = 'A') THEN
      P = P + 1;
    E = P;
    IF (KIND IN ('A', 'L')) THEN
    BEGIN
      D = 0;
      FOR SELECT SEQ, KIND FROM CTL_TOK WHERE SEQ >= :P ORDER BY SEQ INTO :E, :KIND DO
      BEGIN
        IF (KIND = 'L') THEN D = D + 1;
        IF (KIND = 'P') THEN D = D - 1;
        IF (D = 0) THEN LEAVE;
      END
    END
    UPDATE CTL_TOK SET CLOSERS = CLOSERS + 1 WHERE SEQ = :E;
  END
  SUSPEND;
END^

/* Structure of the token list: for a condition the atoms (CTL_ATOM) with
   their connectives, for a formula the target cell and its expression.
   ATOMS lists the kinds of the atoms in order (C comparison, B bare),
   HASDIV tells whether the text divides. */
CREATE PROCEDURE CTL_STRUCT (KIND CHAR(1))
RETURNS (ERR VARCHAR(500), ATOMS VARCHAR(100), HASDIV SMALLINT)
AS
DECLARE S INTEGER;
DECLARE TK CHAR(1);
DECLARE TXT VARCHAR(60);
DECLARE P INTEGER;
DECLARE NT INTEGER;
DECLARE DEPTH INTEGER = 0;
DECLARE ASTART INTEGER = 1;
DECLARE REL INTEGER = 0;
DECLARE RELTXT VARCHAR(2);
DECLARE SEMI SMALLINT = 0;
DECLARE ANO INTEGER = 0;
DECLARE L1 INTEGER;
DECLARE L2 INTEGER;
DECLARE R1 INTEGER;
DECLARE R2 INTEGER;
DECLARE AK CHAR(1);
DECLARE APOS INTEGER;
DECLARE ROWK CHAR(1);
DECLARE COLK CHAR(1);
DECLARE YOFF INTEGER;
DECLARE PIDX SMALLINT;
DECLARE NUMSLEN INTEGER = 0;
BEGIN
  ATOMS = '';
  SELECT MAX(SEQ) FROM CTL_TOK INTO :NT;
  HASDIV = IIF(EXISTS (SELECT 1 FROM CTL_TOK WHERE KIND = 'O' AND TXT = '/'), 1, 0);

  IF (KIND = 'C') THEN
  BEGIN
    /* target "=" expression */
    SELECT KIND, ROWK, COLK, YOFF, PIDX FROM CTL_TOK WHERE SEQ = 1 INTO :TK, :ROWK, :COLK, :YOFF, :PIDX;
    SELECT KIND, TXT FROM CTL_TOK WHERE SEQ = 2 INTO :AK, :TXT;
    IF (NT < 3 OR TK <> 'R' OR AK IS DISTINCT FROM 'C' OR TXT IS DISTINCT FROM '=') THEN
      ERR = 'формула должна иметь вид: ячейка = выражение';
    ELSE IF (ROWK <> 'F' OR COLK <> 'F' OR YOFF <> 0 OR PIDX <> 0) THEN
      ERR = 'ячейка результата должна быть одной ячейкой, без диапазона и суффиксов';
    ELSE
    BEGIN
      SELECT FIRST 1 TXT, POS FROM CTL_TOK WHERE SEQ > 2 AND KIND IN ('C', '&', '|', ';') ORDER BY SEQ INTO :TXT, :P;
      IF (ROW_COUNT > 0) THEN
        ERR = 'в формуле недопустим знак "' || TXT || '" (позиция ' || P || ')';
      ELSE
      BEGIN
        SELECT FIRST 1 POS FROM CTL_TOK WHERE KIND = 'R' AND (ROWK = 'S' OR COLK = 'S') ORDER BY SEQ INTO :P;
        IF (ROW_COUNT > 0) THEN
          ERR = 'в формуле недопустим "*" (позиция ' || P || ')';
        ELSE
          SELECT ERR FROM CTL_CHECKEXPR(3, :NT, 0) INTO :ERR;
      END
    END
    SUSPEND;
    EXIT;
  END

  /* condition: atoms split at the connectives; they never stand in parentheses */
  FOR SELECT SEQ, KIND, TXT, POS FROM CTL_TOK ORDER BY SEQ INTO :S, :TK, :TXT, :P DO
  BEGIN
    IF (TK = 'L') THEN
      DEPTH = DEPTH + 1;
    ELSE IF (TK = 'P') THEN
    BEGIN
      DEPTH = DEPTH - 1;
      IF (DEPTH < 0) THEN
      BEGIN
        ERR = 'лишняя закрывающая скобка (позиция ' || P || ')';
        LEAVE;
      END
    END
    ELSE IF (TK IN ('C', '&', '|', ';')) THEN
    BEGIN
      IF (DEPTH > 0) THEN
      BEGIN
        ERR = 'не закрыта скобка перед "' || TXT || '" (позиция ' || P || ')';
        LEAVE;
      END
      IF (TK = 'C') THEN
      BEGIN
        IF (REL > 0) THEN
        BEGIN
          ERR = 'второй знак сравнения в одном условии (позиция ' || P || ')';
          LEAVE;
        END
        REL = S;
        RELTXT = TXT;
      END
      ELSE
      BEGIN
        IF (TK = ';') THEN
        BEGIN
          IF (SEMI = 1) THEN
          BEGIN
            ERR = 'второй знак ";" (позиция ' || P || ')';
            LEAVE;
          END
          SEMI = 1;
        END
        ANO = ANO + 1;
        IF (REL = 0) THEN
          INSERT INTO CTL_ATOM (ANO, KIND, L1, L2, SEP, POS) VALUES (:ANO, 'B', :ASTART, :S - 1, :TK, :P);
        ELSE
          INSERT INTO CTL_ATOM (ANO, KIND, REL, L1, L2, R1, R2, SEP, POS)
            VALUES (:ANO, 'C', :RELTXT, :ASTART, :REL - 1, :REL + 1, :S - 1, :TK, :P);
        ASTART = S + 1;
        REL = 0;
      END
    END
  END
  IF (ERR IS NULL) THEN
  BEGIN
    ANO = ANO + 1;
    SELECT MAX(POS) FROM CTL_TOK INTO :P;
    IF (REL = 0) THEN
      INSERT INTO CTL_ATOM (ANO, KIND, L1, L2, SEP, POS) VALUES (:ANO, 'B', :ASTART, :NT, '', :P);
    ELSE
      INSERT INTO CTL_ATOM (ANO, KIND, REL, L1, L2, R1, R2, SEP, POS)
        VALUES (:ANO, 'C', :RELTXT, :ASTART, :REL - 1, :REL + 1, :NT, '', :P);
  END
  IF (ERR IS NOT NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END

  /* KONT reports every atom's values in one text of 1000 characters: a
     comparison takes at most 96 (three values of up to 23 characters and
     their words), a bare expression 32, and "; " stands between them. */
  FOR SELECT KIND, L1, L2, R1, R2, POS FROM CTL_ATOM ORDER BY ANO INTO :AK, :L1, :L2, :R1, :R2, :APOS DO
  BEGIN
    NUMSLEN = NUMSLEN + IIF(NUMSLEN = 0, 0, 2) + IIF(AK = 'C', 96, 32);
    IF (NUMSLEN > 1000) THEN
    BEGIN
      ERR = 'слишком много сравнений: их значения не поместятся в протокол контроля, разделите условие на несколько';
      LEAVE;
    END
    ATOMS = ATOMS || AK;
    SELECT ERR FROM CTL_CHECKEXPR(:L1, :L2, :APOS) INTO :ERR;
    IF (ERR IS NULL AND AK = 'C') THEN
      SELECT ERR FROM CTL_CHECKEXPR(:R1, :R2, :APOS) INTO :ERR;
    IF (ERR IS NOT NULL) THEN
      LEAVE;
  END
  SUSPEND;
END^

/* The value of one reference as SQL (double precision, never null unless
   a division by zero). CTX is the instance column written out, or 0 for
   the instance column c.i of the detail statement. */
CREATE FUNCTION CTL_REFSQL (NTBL INTEGER, SRC VARCHAR(4), YOFF INTEGER, PIDX SMALLINT, COLK CHAR(1),
                            C1 SMALLINT, C2 SMALLINT, GNO SMALLINT, DRV SMALLINT, CTX SMALLINT,
                            COLMASK VARCHAR(30))
RETURNS VARCHAR(8000)
AS
DECLARE ISDEC BOOLEAN;
DECLARE A SMALLINT;
DECLARE B SMALLINT;
DECLARE J SMALLINT;
DECLARE S VARCHAR(8000) = '';
DECLARE BASE VARCHAR(20);
DECLARE W VARCHAR(500);
BEGIN
  ISDEC = COLK = 'S' AND CTX = 0;
  A = IIF(COLK = 'S', CTX, C1);
  B = IIF(COLK = 'G', C2, A);

  IF (DRV = 1 OR GNO IS NOT NULL) THEN
  BEGIN
    /* a column of the instance record, or of a fixed-row group */
    BASE = IIF(DRV = 1, 'd.N', 'g' || GNO || '.C');
    IF (ISDEC) THEN
    BEGIN
      J = 1;
      WHILE (J <= 30) DO
      BEGIN
        IF (SUBSTRING(COLMASK FROM J FOR 1) = '1') THEN
          S = S || ', ' || J || ', ' || BASE || J;
        J = J + 1;
      END
      RETURN 'coalesce(decode(c.i' || S || '), 0e0)';
    END
    J = A;
    WHILE (J <= B) DO
    BEGIN
      S = S || IIF(S = '', CAST('' AS VARCHAR(1)), ' + ') || 'coalesce(' || BASE || J || ', 0e0)';
      J = J + 1;
    END
    RETURN IIF(A = B, S, '(' || S || ')');
  END

  /* the instance row in another table, year, period or source */
  W = ' from ' || SRC || ' s where s.ntbl = ' || NTBL || ' and s.lpu = :LPU and s.period = '
      || IIF(PIDX = 0, ':PER', ':P' || PIDX) || ' and s.god = '
      || CASE WHEN YOFF = 0 THEN ':GOD'
              WHEN YOFF > 0 THEN '(cast(:GOD as integer) + ' || YOFF || ')'
              ELSE '(cast(:GOD as integer) - ' || (-YOFF) || ')' END
      || ' and s."ROW" = d."ROW")';
  IF (ISDEC) THEN
  BEGIN
    J = 1;
    WHILE (J <= 30) DO
    BEGIN
      IF (SUBSTRING(COLMASK FROM J FOR 1) = '1') THEN
        S = S || ', ' || J || ', coalesce(sum(s.N' || J || '), 0e0)';
      J = J + 1;
    END
    /* the instance column outside the sums: an aggregate over an outer
       column would belong to the outer statement */
    RETURN '(select decode(c.i' || S || ')' || W;
  END
  J = A;
  WHILE (J <= B) DO
  BEGIN
    S = S || IIF(S = '', CAST('' AS VARCHAR(1)), ' + ') || 'coalesce(sum(s.N' || J || '), 0e0)';
    J = J + 1;
  END
  RETURN '(select ' || S || W;
END^

/* SQL of the tokens A..B. VMODE 1 writes the references as the columns
   v.V<n> of the detail statement's inner select. */
CREATE FUNCTION CTL_EXPR (A INTEGER, B INTEGER, CTX SMALLINT, VMODE SMALLINT, COLMASK VARCHAR(30))
RETURNS VARCHAR(32000)
AS
DECLARE S VARCHAR(32000) = '';
DECLARE KIND CHAR(1);
DECLARE TXT VARCHAR(60);
DECLARE NUMSQL VARCHAR(60);
DECLARE UN SMALLINT;
DECLARE CLOSERS SMALLINT;
DECLARE RNO SMALLINT;
DECLARE NTBL INTEGER;
DECLARE SRC VARCHAR(4);
DECLARE YOFF INTEGER;
DECLARE PIDX SMALLINT;
DECLARE COLK CHAR(1);
DECLARE C1 SMALLINT;
DECLARE C2 SMALLINT;
DECLARE GNO SMALLINT;
DECLARE DRV SMALLINT;
BEGIN
  FOR SELECT KIND, TXT, NUMSQL, UN, CLOSERS, RNO, NTBL, SRC, YOFF, PIDX, COLK, C1, C2, GNO, DRV
      FROM CTL_TOK WHERE SEQ BETWEEN :A AND :B ORDER BY SEQ
      INTO :KIND, :TXT, :NUMSQL, :UN, :CLOSERS, :RNO, :NTBL, :SRC, :YOFF, :PIDX, :COLK, :C1, :C2, :GNO, :DRV DO
  BEGIN
    IF (KIND = 'N') THEN
      S = S || NUMSQL;
    ELSE IF (KIND = 'R') THEN
    BEGIN
      IF (VMODE = 1) THEN
        S = S || 'v.V' || RNO;
      ELSE
        S = S || CTL_REFSQL(NTBL, SRC, YOFF, PIDX, COLK, C1, C2, GNO, DRV, CTX, COLMASK);
    END
    ELSE IF (KIND = 'O') THEN
    BEGIN
      IF (UN = 1) THEN
        S = S || IIF(TXT = '-', ' - ', CAST(' ' AS VARCHAR(3)));
      ELSE IF (TXT = '/') THEN
        S = S || ' / nullif(';
      ELSE IF (TXT = '+') THEN
        S = S || ' + ';
      ELSE IF (TXT = '-') THEN
        S = S || ' - ';
      ELSE
        S = S || ' * ';
    END
    ELSE IF (KIND = 'L') THEN
      S = S || '(';
    ELSE IF (KIND = 'P') THEN
      S = S || ')';
    ELSE IF (KIND = 'A') THEN
      S = S || 'abs';
    WHILE (CLOSERS > 0) DO
    BEGIN
      S = S || ', 0e0)';
      CLOSERS = CLOSERS - 1;
    END
  END
  RETURN S;
END^

/* The condition as an SQL truth value for one instance column (or for the
   detail's row v). Comparisons allow 0.005; a bare expression means "not 0";
   "P ; Q" is "not P or Q". */
CREATE FUNCTION CTL_CONDSQL (CTX SMALLINT, VMODE SMALLINT, COLMASK VARCHAR(30))
RETURNS VARCHAR(32000)
AS
DECLARE S VARCHAR(32000) = '';
DECLARE P VARCHAR(32000) = NULL;
DECLARE KIND CHAR(1);
DECLARE REL VARCHAR(2);
DECLARE L1 INTEGER;
DECLARE L2 INTEGER;
DECLARE R1 INTEGER;
DECLARE R2 INTEGER;
DECLARE SEP VARCHAR(1);
DECLARE L VARCHAR(32000);
DECLARE R VARCHAR(32000);
BEGIN
  FOR SELECT KIND, REL, L1, L2, R1, R2, SEP FROM CTL_ATOM ORDER BY ANO
      INTO :KIND, :REL, :L1, :L2, :R1, :R2, :SEP DO
  BEGIN
    L = CTL_EXPR(L1, L2, CTX, VMODE, COLMASK);
    IF (KIND = 'B') THEN
      S = S || '(abs(' || L || ') > 5e-3)';
    ELSE
    BEGIN
      R = CTL_EXPR(R1, R2, CTX, VMODE, COLMASK);
      S = S || CASE REL
                 WHEN '=' THEN '(abs((' || L || ') - (' || R || ')) <= 5e-3)'
                 WHEN '<>' THEN '(abs((' || L || ') - (' || R || ')) > 5e-3)'
                 WHEN '<' THEN '((' || L || ') < (' || R || ') - 5e-3)'
                 WHEN '<=' THEN '((' || L || ') <= (' || R || ') + 5e-3)'
                 WHEN '>' THEN '((' || L || ') > (' || R || ') + 5e-3)'
                 ELSE '((' || L || ') >= (' || R || ') - 5e-3)'
               END;
    END
    IF (SEP = '&') THEN
      S = S || ' and ';
    ELSE IF (SEP = '|') THEN
      S = S || ' or ';
    ELSE IF (SEP = ';') THEN
    BEGIN
      P = S;
      S = '';
    END
  END
  IF (P IS NOT NULL) THEN
    RETURN '(not (' || P || ') or (' || S || '))';
  RETURN '(' || S || ')';
END^

/* Instances and reading plan: the driver (the records walked for a "*"
   row), the instance columns (the N columns of the first "*"-column
   table in the structure year of GOD), and the fixed-row groups. */
CREATE PROCEDURE CTL_SETUP (KIND CHAR(1), ISSVOD VARCHAR(1), GOD INTEGER)
RETURNS (ROWSTAR SMALLINT, DRVFILTER VARCHAR(500), DRVDETAIL VARCHAR(200), COLMASK VARCHAR(30),
         NOINST SMALLINT, COLLIST VARCHAR(4000), GROUPSQL VARCHAR(30000))
AS
DECLARE DNTBL INTEGER;
DECLARE DR1 VARCHAR(3);
DECLARE DR2 VARCHAR(3);
DECLARE DSRC VARCHAR(4);
DECLARE CNTBL INTEGER;
DECLARE CC1 SMALLINT;
DECLARE CC2 SMALLINT;
DECLARE SY INTEGER;
DECLARE E VARCHAR(10);
DECLARE J INTEGER;
DECLARE M VARCHAR(30);
DECLARE S INTEGER;
DECLARE NTBL INTEGER;
DECLARE SRC VARCHAR(4);
DECLARE YOFF INTEGER;
DECLARE PIDX SMALLINT;
DECLARE ROWK CHAR(1);
DECLARE R1 VARCHAR(3);
DECLARE R2 VARCHAR(3);
DECLARE COLK CHAR(1);
DECLARE C1 SMALLINT;
DECLARE C2 SMALLINT;
DECLARE G INTEGER;
DECLARE NG INTEGER = 0;
DECLARE GM VARCHAR(30);
DECLARE COLS VARCHAR(2000);
BEGIN
  ROWSTAR = 0;
  NOINST = 0;
  COLMASK = '';
  COLLIST = '';
  GROUPSQL = '';
  DRVFILTER = '';
  DRVDETAIL = '';

  /* the driver: the first "*" row item fixes the instance records */
  SELECT FIRST 1 NTBL, R1, R2 FROM CTL_TOK WHERE KIND = 'R' AND ROWK = 'S' ORDER BY SEQ INTO :DNTBL, :DR1, :DR2;
  IF (ROW_COUNT > 0) THEN
  BEGIN
    ROWSTAR = 1;
    DSRC = TRIM(IIF(ISSVOD = '+', 'SVOD', 'TBL'));
    DRVFILTER = ' left join ' || DSRC || ' d on d.ntbl = ' || DNTBL
             || ' and d.lpu = :LPU and d.period = :PER and d.god = :GOD'
             || IIF(DR1 IS NULL, '', ' and d."ROW" between ''' || DR1 || ''' and ''' || DR2 || '''');
    DRVDETAIL = ' left join ' || DSRC || ' d on d.rdb$db_key = :DK';
    UPDATE CTL_TOK SET DRV = 1
      WHERE KIND = 'R' AND ROWK = 'S' AND NTBL = :DNTBL AND SRC = :DSRC AND YOFF = 0 AND PIDX = 0;
  END

  /* the instance columns: the first "*" column item */
  SELECT FIRST 1 NTBL, C1, C2 FROM CTL_TOK WHERE KIND = 'R' AND COLK = 'S' ORDER BY SEQ INTO :CNTBL, :CC1, :CC2;
  IF (ROW_COUNT > 0) THEN
  BEGIN
    M = CTL_MASKRANGE(0, -1);
    SY = STRUCTURE_YEAR(CNTBL, GOD);
    FOR SELECT UPPER(TRIM(ENG)) FROM COLUMNS WHERE TBL = :CNTBL AND GOD IS NOT DISTINCT FROM :SY INTO :E DO
    BEGIN
      IF (E SIMILAR TO 'N[1-9][0-9]?') THEN
      BEGIN
        J = CAST(SUBSTRING(E FROM 2) AS INTEGER);
        IF (J BETWEEN 1 AND 30 AND (CC1 IS NULL OR J BETWEEN CC1 AND CC2)) THEN
          M = OVERLAY(M PLACING '1' FROM J FOR 1);
      END
    END
    COLMASK = M;
    IF (POSITION('1' IN M) = 0) THEN
      NOINST = 1;
    J = 1;
    WHILE (J <= 30) DO
    BEGIN
      IF (SUBSTRING(M FROM J FOR 1) = '1') THEN
        COLLIST = COLLIST || IIF(COLLIST = '', CAST('' AS VARCHAR(1)), ' union all ') || 'select ' || J || ' i from rdb$database';
      J = J + 1;
    END
    IF (COLLIST <> '') THEN
      COLLIST = ' left join (' || COLLIST || ') c on 1 = 1';
  END

  /* fixed-row groups (a formula's target is written, not read) */
  FOR SELECT SEQ, NTBL, SRC, YOFF, PIDX, ROWK, R1, R2, COLK, C1, C2 FROM CTL_TOK
      WHERE KIND = 'R' AND ROWK IN ('F', 'G') AND (:KIND = 'K' OR SEQ > 1) ORDER BY SEQ
      INTO :S, :NTBL, :SRC, :YOFF, :PIDX, :ROWK, :R1, :R2, :COLK, :C1, :C2 DO
  BEGIN
    G = NULL;
    SELECT GNO, MASK FROM CTL_GRP
      WHERE NTBL = :NTBL AND SRC = :SRC AND YOFF = :YOFF AND PIDX = :PIDX AND ROWK = :ROWK
        AND R1 = :R1 AND R2 IS NOT DISTINCT FROM :R2
      INTO :G, :GM;
    IF (G IS NULL) THEN
    BEGIN
      NG = NG + 1;
      G = NG;
      GM = CTL_MASKRANGE(0, -1);
      INSERT INTO CTL_GRP (GNO, NTBL, SRC, YOFF, PIDX, ROWK, R1, R2, MASK)
        VALUES (:G, :NTBL, :SRC, :YOFF, :PIDX, :ROWK, :R1, :R2, :GM);
    END
    IF (COLK = 'S') THEN
      GM = CTL_MASKOR(GM, COLMASK);
    ELSE
      GM = CTL_MASKOR(GM, CTL_MASKRANGE(C1, IIF(COLK = 'G', C2, C1)));
    UPDATE CTL_GRP SET MASK = :GM WHERE GNO = :G;
    UPDATE CTL_TOK SET GNO = :G WHERE SEQ = :S;
  END

  FOR SELECT GNO, NTBL, SRC, YOFF, PIDX, ROWK, R1, R2, MASK FROM CTL_GRP ORDER BY GNO
      INTO :G, :NTBL, :SRC, :YOFF, :PIDX, :ROWK, :R1, :R2, :GM DO
  BEGIN
    IF (POSITION('1' IN GM) = 0) THEN
      GM = OVERLAY(GM PLACING '1' FROM 1 FOR 1);
    COLS = '';
    J = 1;
    WHILE (J <= 30) DO
    BEGIN
      IF (SUBSTRING(GM FROM J FOR 1) = '1') THEN
        COLS = COLS || IIF(COLS = '', CAST('' AS VARCHAR(1)), ', ') || 'sum(s.N' || J || ') C' || J;
      J = J + 1;
    END
    GROUPSQL = GROUPSQL || ' left join (select ' || COLS || ' from ' || SRC || ' s where s.ntbl = ' || NTBL
            || ' and s.lpu = :LPU and s.period = ' || IIF(PIDX = 0, ':PER', ':P' || PIDX)
            || ' and s.god = '
            || CASE WHEN YOFF = 0 THEN ':GOD'
                    WHEN YOFF > 0 THEN '(cast(:GOD as integer) + ' || YOFF || ')'
                    ELSE '(cast(:GOD as integer) - ' || (-YOFF) || ')' END
            || IIF(ROWK = 'F', ' and s."ROW" = ''' || R1 || '''',
                   ' and s."ROW" between ''' || R1 || ''' and ''' || R2 || '''')
            || ') g' || G || ' on 1 = 1';
  END
  SUSPEND;
END^

/* Compiles a text into CTL_CUR (one row) and keeps it in CTL_CACHE when
   the cache can be written (another transaction may hold the row; the
   compiled form is then simply not kept this time). */
CREATE PROCEDURE CTL_COMPILE (KIND CHAR(1), A1 VARCHAR(8), TXT VARCHAR(254), THEME VARCHAR(3),
                              ISSVOD VARCHAR(1), GOD INTEGER, STAMP BIGINT)
AS
DECLARE ERR VARCHAR(500);
DECLARE RELATIVE SMALLINT = 0;
DECLARE ROWSTAR SMALLINT = 0;
DECLARE NOINST SMALLINT = 0;
DECLARE NREF SMALLINT = 0;
DECLARE ATOMS VARCHAR(100) = '';
DECLARE HASDIV SMALLINT = 0;
DECLARE REFORM VARCHAR(1000);
DECLARE EXTT VARCHAR(1000);
DECLARE P1 VARCHAR(5);
DECLARE P2 VARCHAR(5);
DECLARE P3 VARCHAR(5);
DECLARE P4 VARCHAR(5);
DECLARE P5 VARCHAR(5);
DECLARE P6 VARCHAR(5);
DECLARE P7 VARCHAR(5);
DECLARE P8 VARCHAR(5);
DECLARE DRVFILTER VARCHAR(500);
DECLARE DRVDETAIL VARCHAR(200);
DECLARE COLMASK VARCHAR(30);
DECLARE COLLIST VARCHAR(4000);
DECLARE GROUPSQL VARCHAR(30000);
DECLARE KSQL VARCHAR(500);
DECLARE FILTER_SQL VARCHAR(32000);
DECLARE DETAIL_SQL VARCHAR(32000);
DECLARE COND VARCHAR(32000);
DECLARE PIECE VARCHAR(32000);
DECLARE VLIST VARCHAR(32000);
DECLARE VALSTR VARCHAR(32000);
DECLARE NONNULL VARCHAR(32000);
DECLARE L VARCHAR(32000);
DECLARE R VARCHAR(32000);
DECLARE J INTEGER;
DECLARE NT INTEGER;
DECLARE AK CHAR(1);
DECLARE L1 INTEGER;
DECLARE L2 INTEGER;
DECLARE R1 INTEGER;
DECLARE R2 INTEGER;
DECLARE RNO SMALLINT;
DECLARE NTBL INTEGER;
DECLARE SRC VARCHAR(4);
DECLARE YOFF INTEGER;
DECLARE PIDX SMALLINT;
DECLARE COLK CHAR(1);
DECLARE C1 SMALLINT;
DECLARE C2 SMALLINT;
DECLARE GNO SMALLINT;
DECLARE DRV SMALLINT;
DECLARE TGT_SRC VARCHAR(4);
DECLARE TGT_NTBL INTEGER;
DECLARE TGT_ROW VARCHAR(3);
DECLARE TGT_COL SMALLINT;
DECLARE SEP VARCHAR(20) = ' || '';'' || ';
BEGIN
  DELETE FROM CTL_TOK;
  DELETE FROM CTL_ATOM;
  DELETE FROM CTL_GRP;
  DELETE FROM CTL_CUR;

  SELECT ERR, RELATIVE, NREF, REFORM, EXTT, P1, P2, P3, P4, P5, P6, P7, P8
    FROM CTL_TOKENIZE(:KIND, :TXT, :THEME, :ISSVOD)
    INTO :ERR, :RELATIVE, :NREF, :REFORM, :EXTT, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8;
  IF (ERR IS NULL) THEN
    SELECT ERR, ATOMS, HASDIV FROM CTL_STRUCT(:KIND) INTO :ERR, :ATOMS, :HASDIV;
  IF (ERR IS NULL) THEN
    SELECT ROWSTAR, DRVFILTER, DRVDETAIL, COLMASK, NOINST, COLLIST, GROUPSQL FROM CTL_SETUP(:KIND, :ISSVOD, :GOD)
      INTO :ROWSTAR, :DRVFILTER, :DRVDETAIL, :COLMASK, :NOINST, :COLLIST, :GROUPSQL;

  IF (ERR IS NULL AND NOINST = 0) THEN
  BEGIN
    KSQL = CTL_KEYSQL();
    IF (KIND = 'C') THEN
    BEGIN
      SELECT MAX(SEQ) FROM CTL_TOK INTO :NT;
      SELECT SRC, NTBL, R1, C1 FROM CTL_TOK WHERE SEQ = 1 INTO :TGT_SRC, :TGT_NTBL, :TGT_ROW, :TGT_COL;
      DETAIL_SQL = 'select ' || CTL_EXPR(3, NT, 0, 0, '') || ' from ' || KSQL || GROUPSQL;
    END
    ELSE
    BEGIN
      /* filter: the condition written out for every instance column */
      IF (ROWSTAR = 1) THEN
      BEGIN
        COND = '';
        IF (COLMASK = '') THEN
          COND = CTL_CONDSQL(0, 0, '');
        ELSE
        BEGIN
          J = 1;
          WHILE (J <= 30 AND COND IS NOT NULL) DO
          BEGIN
            IF (SUBSTRING(COLMASK FROM J FOR 1) = '1') THEN
            BEGIN
              PIECE = CTL_CONDSQL(J, 0, COLMASK);
              IF (CHAR_LENGTH(COND) + CHAR_LENGTH(PIECE) > 28000) THEN
                COND = NULL;
              ELSE
                COND = COND || IIF(COND = '', CAST('' AS VARCHAR(1)), ' and ') || PIECE;
            END
            J = J + 1;
          END
        END
        IF (COND IS NOT NULL) THEN
          FILTER_SQL = 'select d.rdb$db_key, d."ROW", d.tipsvoda from ' || KSQL || GROUPSQL || DRVFILTER
                    || ' where d.ntbl is not null and not (' || COND || ') order by 2, 3';
        ELSE
          /* too long written out: the instance columns as rows instead */
          FILTER_SQL = 'select distinct d.rdb$db_key, d."ROW", d.tipsvoda from ' || KSQL || GROUPSQL || DRVFILTER
                    || COLLIST || ' where d.ntbl is not null and not ' || CTL_CONDSQL(0, 0, COLMASK) || ' order by 2, 3';
      END

      /* detail: the values of one instance record, one row per violated column */
      VLIST = '';
      FOR SELECT RNO, NTBL, SRC, YOFF, PIDX, COLK, C1, C2, GNO, DRV FROM CTL_TOK WHERE KIND = 'R' ORDER BY SEQ
          INTO :RNO, :NTBL, :SRC, :YOFF, :PIDX, :COLK, :C1, :C2, :GNO, :DRV DO
      BEGIN
        VLIST = VLIST || ', ' || CTL_REFSQL(NTBL, SRC, YOFF, PIDX, COLK, C1, C2, GNO, DRV, 0, COLMASK) || ' V' || RNO;
        VALSTR = IIF(VALSTR IS NULL, '', VALSTR || SEP) || 'CTL_FMT(v.V' || RNO || ')';
      END
      NONNULL = '';
      FOR SELECT KIND, L1, L2, R1, R2 FROM CTL_ATOM ORDER BY ANO INTO :AK, :L1, :L2, :R1, :R2 DO
      BEGIN
        L = CTL_EXPR(L1, L2, 0, 1, '');
        IF (AK = 'B') THEN
        BEGIN
          VALSTR = IIF(VALSTR IS NULL, '', VALSTR || SEP) || 'CTL_FMT(' || L || ')';
          NONNULL = NONNULL || ' and (' || L || ') is not null';
        END
        ELSE
        BEGIN
          R = CTL_EXPR(R1, R2, 0, 1, '');
          VALSTR = IIF(VALSTR IS NULL, '', VALSTR || SEP) || 'CTL_FMT(' || L || ')' || SEP || 'CTL_FMT(' || R || ')'
                   || SEP || 'CTL_FMT((' || L || ') - (' || R || '))';
          NONNULL = NONNULL || ' and (' || L || ') is not null and (' || R || ') is not null';
        END
      END
      DETAIL_SQL = 'select v.ci, v.r, ' || VALSTR || ' from (select '
                || IIF(COLMASK = '', CAST('0' AS VARCHAR(3)), 'c.i') || ' ci, '
                || IIF(ROWSTAR = 1, CAST('d."ROW"' AS VARCHAR(30)), 'cast('''' as varchar(5))') || ' r' || VLIST
                || ' from ' || KSQL || GROUPSQL
                || IIF(ROWSTAR = 1, DRVDETAIL, '') || COLLIST
                || IIF(ROWSTAR = 1, ' where d.ntbl is not null', CAST('' AS VARCHAR(1)))
                || ') v where not ' || CTL_CONDSQL(0, 1, '')
                || IIF(HASDIV = 1, NONNULL, '') || ' order by 1';
    END
    WHEN GDSCODE ARITH_EXCEPT DO
      ERR = 'условие слишком длинное для вычисления';
  END

  INSERT INTO CTL_CUR (ERR, RELATIVE, ROWSTAR, NOINST, NREF, ATOMS, REFORM, EXTT, P1, P2, P3, P4, P5, P6, P7, P8,
                       FILTER_SQL, DETAIL_SQL, TGT_SRC, TGT_NTBL, TGT_ROW, TGT_COL)
    VALUES (:ERR, :RELATIVE, :ROWSTAR, :NOINST, :NREF, :ATOMS, :REFORM, :EXTT, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8,
            :FILTER_SQL, :DETAIL_SQL, :TGT_SRC, :TGT_NTBL, :TGT_ROW, :TGT_COL);
  BEGIN
    UPDATE OR INSERT INTO CTL_CACHE (KIND, A1, THEME, ISSVOD, GOD, STAMP, SRC_TEXT, ERR, RELATIVE, ROWSTAR, NOINST,
                                     NREF, ATOMS, REFORM, EXTT, P1, P2, P3, P4, P5, P6, P7, P8,
                                     FILTER_SQL, DETAIL_SQL, TGT_SRC, TGT_NTBL, TGT_ROW, TGT_COL)
      VALUES (:KIND, :A1, :THEME, :ISSVOD, :GOD, :STAMP, :TXT, :ERR, :RELATIVE, :ROWSTAR, :NOINST,
              :NREF, :ATOMS, :REFORM, :EXTT, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8,
              :FILTER_SQL, :DETAIL_SQL, :TGT_SRC, :TGT_NTBL, :TGT_ROW, :TGT_COL)
      MATCHING (KIND, A1, THEME, ISSVOD, GOD);
    WHEN ANY DO
    BEGIN
    END
  END
END^

/* Writes one value into N<COL> of the key's row: TBL, or SVOD and, for a
   one-line table, the window lines of TEMP with the same key. Returns the
   number of TBL/SVOD rows changed. */
CREATE PROCEDURE CTL_WRITE (SRC VARCHAR(4), NTBL INTEGER, LPU VARCHAR(8), PERIOD VARCHAR(5), GOD INTEGER,
                            ROWCODE VARCHAR(5), COL SMALLINT, ONESOME VARCHAR(4), VAL NUMERIC(18,2))
RETURNS (CHANGED INTEGER)
AS
DECLARE T VARCHAR(4);
DECLARE W VARCHAR(100) = ' where ntbl = ? and lpu = ? and period = ? and god = ? and "ROW" = ?';
BEGIN
  /* the data tables are named in statements only, so that the procedure
     does not pin them */
  CHANGED = 0;
  T = TRIM(IIF(SRC = 'SVOD', 'SVOD', 'TBL'));
  IF (COL BETWEEN 1 AND 30) THEN
  BEGIN
    EXECUTE STATEMENT ('select count(*) from ' || T || W) (NTBL, LPU, PERIOD, GOD, ROWCODE) INTO :CHANGED;
    IF (CHANGED > 0) THEN
      EXECUTE STATEMENT ('update ' || T || ' set N' || COL || ' = ?' || W) (VAL, NTBL, LPU, PERIOD, GOD, ROWCODE);
    IF (T = 'SVOD' AND TRIM(ONESOME) = 'one') THEN
      EXECUTE STATEMENT ('update TEMP set N' || COL || ' = ?' || W) (VAL, NTBL, LPU, PERIOD, GOD, ROWCODE);
  END
  SUSPEND;
END^

/* ------------------------------------------------------------------------
   KONT: one row per violated instance of condition NFORMULA (eight digits
   and "$-$" or "$+$"; relative conditions, marked "%", only with "$+$") in
   the data of LPU, PERIOD, GOD (SVOD when ISSVOD is "+", else TBL).
   A bad text gives one row "Ошибка в условии <number>: <what is wrong>". */
CREATE PROCEDURE KONT (ONESOME VARCHAR(4), LPU VARCHAR(8), PERIOD VARCHAR(5), GOD INTEGER,
                       ISSVOD VARCHAR(3), THEME VARCHAR(3), NFORMULA VARCHAR(20))
RETURNS (REFORM_FORMULA VARCHAR(1000), EXT_NUMS VARCHAR(1000), NUMS VARCHAR(1000))
AS
DECLARE A1 VARCHAR(8);
DECLARE FLAG VARCHAR(12);
DECLARE TXT VARCHAR(254);
DECLARE SV VARCHAR(1);
DECLARE TH VARCHAR(3);
DECLARE STAMP BIGINT;
DECLARE ERR VARCHAR(500);
DECLARE RELATIVE SMALLINT;
DECLARE ROWSTAR SMALLINT;
DECLARE NOINST SMALLINT;
DECLARE NREF SMALLINT;
DECLARE ATOMS VARCHAR(100);
DECLARE REFORM VARCHAR(1000);
DECLARE EXTT VARCHAR(1000);
DECLARE P1 VARCHAR(5);
DECLARE P2 VARCHAR(5);
DECLARE P3 VARCHAR(5);
DECLARE P4 VARCHAR(5);
DECLARE P5 VARCHAR(5);
DECLARE P6 VARCHAR(5);
DECLARE P7 VARCHAR(5);
DECLARE P8 VARCHAR(5);
DECLARE FILTER_SQL VARCHAR(32000);
DECLARE DETAIL_SQL VARCHAR(32000);
DECLARE DK CHAR(8) CHARACTER SET OCTETS;
DECLARE DK0 CHAR(8) CHARACTER SET OCTETS;
DECLARE R VARCHAR(5);
DECLARE TS INTEGER;
DECLARE CI INTEGER;
DECLARE VR VARCHAR(5);
DECLARE VALS VARCHAR(4000);
DECLARE POS INTEGER;
DECLARE J INTEGER;
DECLARE K INTEGER;
DECLARE ITEM VARCHAR(40);
DECLARE AIDX INTEGER;
DECLARE SUB INTEGER;
DECLARE AK CHAR(1);
DECLARE LV VARCHAR(40);
DECLARE RV VARCHAR(40);
DECLARE PIECE VARCHAR(200);
BEGIN
  FLAG = SUBSTRING(TRIM(NFORMULA) FROM 9);
  A1 = SUBSTRING(TRIM(NFORMULA) FROM 1 FOR 8);
  IF (A1 NOT SIMILAR TO '[0-9]{8}' OR FLAG NOT IN ('', '$-$', '$+$')) THEN
  BEGIN
    REFORM_FORMULA = 'Ошибка в условии ' || COALESCE(TRIM(NFORMULA), '') || ': неверный номер условия';
    EXT_NUMS = '';
    NUMS = '';
    SUSPEND;
    EXIT;
  END
  SELECT A2 FROM POKAZ WHERE A1 = :A1 INTO :TXT;
  IF (ROW_COUNT = 0 OR TXT IS NULL) THEN
    EXIT;
  IF (FLAG <> '$+$' AND TRIM(TXT) STARTING WITH '%') THEN
    EXIT;

  SV = TRIM(IIF(TRIM(ISSVOD) = '+', '+', ''));
  TH = COALESCE(TRIM(THEME), '');
  STAMP = GEN_ID(CTL_META_STAMP, 0);
  SELECT ERR, RELATIVE, ROWSTAR, NOINST, NREF, ATOMS, REFORM, EXTT, P1, P2, P3, P4, P5, P6, P7, P8,
         FILTER_SQL, DETAIL_SQL
    FROM CTL_CACHE
    WHERE KIND = 'K' AND A1 = :A1 AND THEME = :TH AND ISSVOD = :SV AND GOD = COALESCE(:GOD, 0)
      AND STAMP = :STAMP AND SRC_TEXT = :TXT
    INTO :ERR, :RELATIVE, :ROWSTAR, :NOINST, :NREF, :ATOMS, :REFORM, :EXTT, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8,
         :FILTER_SQL, :DETAIL_SQL;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    EXECUTE PROCEDURE CTL_COMPILE('K', :A1, :TXT, :TH, :SV, COALESCE(:GOD, 0), :STAMP);
    SELECT ERR, RELATIVE, ROWSTAR, NOINST, NREF, ATOMS, REFORM, EXTT, P1, P2, P3, P4, P5, P6, P7, P8,
           FILTER_SQL, DETAIL_SQL
      FROM CTL_CUR
      INTO :ERR, :RELATIVE, :ROWSTAR, :NOINST, :NREF, :ATOMS, :REFORM, :EXTT, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8,
           :FILTER_SQL, :DETAIL_SQL;
  END

  IF (ERR IS NOT NULL) THEN
  BEGIN
    REFORM_FORMULA = 'Ошибка в условии ' || A1 || ': ' || ERR;
    EXT_NUMS = '';
    NUMS = '';
    SUSPEND;
    EXIT;
  END
  IF (NOINST = 1 OR (RELATIVE = 1 AND FLAG <> '$+$')) THEN
    EXIT;

  DK0 = x'0000000000000000';
  DK = DK0;
  R = '';
  /* without a "*" row the detail runs once; with one, once per record the
     filter returns */
  IF (ROWSTAR = 0) THEN
    FILTER_SQL = 'select k.dk, cast('''' as varchar(5)), 0 from ' || CTL_KEYSQL();
  FOR EXECUTE STATEMENT (FILTER_SQL)
      (LPU := :LPU, PER := :PERIOD, GOD := :GOD, DK := :DK0,
       P1 := :P1, P2 := :P2, P3 := :P3, P4 := :P4, P5 := :P5, P6 := :P6, P7 := :P7, P8 := :P8)
      INTO :DK, :R, :TS DO
  BEGIN
    FOR EXECUTE STATEMENT (DETAIL_SQL)
        (LPU := :LPU, PER := :PERIOD, GOD := :GOD, DK := :DK,
         P1 := :P1, P2 := :P2, P3 := :P3, P4 := :P4, P5 := :P5, P6 := :P6, P7 := :P7, P8 := :P8)
        INTO :CI, :VR, :VALS DO
    BEGIN
      REFORM_FORMULA = REPLACE(REPLACE(REFORM, '{R}', TRIM(VR)), '{C}', LPAD(CI, 2, '0'));
      EXT_NUMS = EXTT;
      NUMS = '';
      POS = 1;
      K = 0;
      AIDX = 1;
      SUB = 0;
      WHILE (POS <= CHAR_LENGTH(VALS) + 1) DO
      BEGIN
        J = POSITION(';', VALS, POS);
        IF (J = 0) THEN
          J = CHAR_LENGTH(VALS) + 1;
        ITEM = SUBSTRING(VALS FROM POS FOR J - POS);
        POS = J + 1;
        K = K + 1;
        IF (K <= NREF) THEN
          EXT_NUMS = REPLACE(EXT_NUMS, '{' || K || '}', ITEM);
        ELSE
        BEGIN
          AK = SUBSTRING(ATOMS FROM AIDX FOR 1);
          PIECE = NULL;
          IF (AK = 'B') THEN
            PIECE = 'значение ' || ITEM;
          ELSE
          BEGIN
            SUB = SUB + 1;
            IF (SUB = 1) THEN
              LV = ITEM;
            ELSE IF (SUB = 2) THEN
              RV = ITEM;
            ELSE
              PIECE = 'слева ' || LV || ', справа ' || RV || ', разница (' || ITEM || ')';
          END
          IF (PIECE IS NOT NULL) THEN
          BEGIN
            NUMS = IIF(NUMS = '', PIECE, NUMS || '; ' || PIECE);
            AIDX = AIDX + 1;
            SUB = 0;
          END
        END
      END
      SUSPEND;
    END
  END
END^

/* CALC: evaluates formula NFORMULA of POKAZC for LPU, PERIOD, GOD and
   stores the value into its target cell (SVOD when ISSVOD is "+", else
   TBL; a division by zero stores 0). A number without a formula does
   nothing; a bad text raises CTL_ERROR with what is wrong. */
CREATE PROCEDURE CALC (ONESOME VARCHAR(4), LPU VARCHAR(8), PERIOD VARCHAR(5), GOD INTEGER,
                       ISSVOD VARCHAR(3), THEME VARCHAR(3), NFORMULA VARCHAR(20))
AS
DECLARE A1 VARCHAR(8);
DECLARE FLAG VARCHAR(12);
DECLARE TXT VARCHAR(254);
DECLARE SV VARCHAR(1);
DECLARE TH VARCHAR(3);
DECLARE STAMP BIGINT;
DECLARE ERR VARCHAR(500);
DECLARE NOINST SMALLINT;
DECLARE P1 VARCHAR(5);
DECLARE P2 VARCHAR(5);
DECLARE P3 VARCHAR(5);
DECLARE P4 VARCHAR(5);
DECLARE P5 VARCHAR(5);
DECLARE P6 VARCHAR(5);
DECLARE P7 VARCHAR(5);
DECLARE P8 VARCHAR(5);
DECLARE EVAL_SQL VARCHAR(32000);
DECLARE TGT_SRC VARCHAR(4);
DECLARE TGT_NTBL INTEGER;
DECLARE TGT_ROW VARCHAR(3);
DECLARE TGT_COL SMALLINT;
DECLARE DK0 CHAR(8) CHARACTER SET OCTETS;
DECLARE V DOUBLE PRECISION;
DECLARE CHANGED INTEGER;
DECLARE MSG VARCHAR(600);
BEGIN
  FLAG = SUBSTRING(TRIM(NFORMULA) FROM 9);
  A1 = SUBSTRING(TRIM(NFORMULA) FROM 1 FOR 8);
  IF (A1 NOT SIMILAR TO '[0-9]{8}' OR FLAG NOT IN ('', '$-$', '$+$')) THEN
  BEGIN
    MSG = 'Ошибка в условии ' || COALESCE(TRIM(NFORMULA), '') || ': неверный номер формулы';
    EXCEPTION CTL_ERROR MSG;
  END
  SELECT A2 FROM POKAZC WHERE A1 = :A1 INTO :TXT;
  IF (ROW_COUNT = 0 OR TXT IS NULL) THEN
    EXIT;

  SV = TRIM(IIF(TRIM(ISSVOD) = '+', '+', ''));
  TH = COALESCE(TRIM(THEME), '');
  STAMP = GEN_ID(CTL_META_STAMP, 0);
  SELECT ERR, NOINST, P1, P2, P3, P4, P5, P6, P7, P8, DETAIL_SQL, TGT_SRC, TGT_NTBL, TGT_ROW, TGT_COL
    FROM CTL_CACHE
    WHERE KIND = 'C' AND A1 = :A1 AND THEME = :TH AND ISSVOD = :SV AND GOD = COALESCE(:GOD, 0)
      AND STAMP = :STAMP AND SRC_TEXT = :TXT
    INTO :ERR, :NOINST, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :EVAL_SQL, :TGT_SRC, :TGT_NTBL, :TGT_ROW, :TGT_COL;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    EXECUTE PROCEDURE CTL_COMPILE('C', :A1, :TXT, :TH, :SV, COALESCE(:GOD, 0), :STAMP);
    SELECT ERR, NOINST, P1, P2, P3, P4, P5, P6, P7, P8, DETAIL_SQL, TGT_SRC, TGT_NTBL, TGT_ROW, TGT_COL
      FROM CTL_CUR
      INTO :ERR, :NOINST, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :EVAL_SQL, :TGT_SRC, :TGT_NTBL, :TGT_ROW, :TGT_COL;
  END
  IF (ERR IS NOT NULL) THEN
  BEGIN
    MSG = 'Ошибка в условии ' || A1 || ': ' || ERR;
    EXCEPTION CTL_ERROR MSG;
  END

  DK0 = x'0000000000000000';
  EXECUTE STATEMENT (EVAL_SQL)
    (LPU := :LPU, PER := :PERIOD, GOD := :GOD, DK := :DK0,
     P1 := :P1, P2 := :P2, P3 := :P3, P4 := :P4, P5 := :P5, P6 := :P6, P7 := :P7, P8 := :P8)
    INTO :V;
  V = COALESCE(V, 0);
  IF (ABS(V) >= 1e16) THEN
  BEGIN
    MSG = 'Ошибка в условии ' || A1 || ': значение ' || CAST(V AS VARCHAR(40)) || ' не помещается в ячейку';
    EXCEPTION CTL_ERROR MSG;
  END
  SELECT CHANGED FROM CTL_WRITE(:TGT_SRC, :TGT_NTBL, :LPU, :PERIOD, :GOD, :TGT_ROW, :TGT_COL, :ONESOME, :V)
    INTO :CHANGED;
END^

/* ------------------------------------------------------------------------
   One cell by its printed column number (COLUMNS.NSTR). */

/* The column name of a printed column number of a table, among the
   columns of the table's structure year for the year asked (the same
   rule as every other reader of COLUMNS). Returns the index 1..30 of an
   N column, or null. */
CREATE PROCEDURE CTL_CELLCOL (NNTBL VARCHAR(3), NCOL VARCHAR(4), NGOD INTEGER)
RETURNS (IDX SMALLINT)
AS
DECLARE NT INTEGER;
DECLARE E VARCHAR(10);
BEGIN
  IDX = NULL;
  IF (NNTBL IS NULL OR TRIM(NNTBL) = '' OR NCOL IS NULL OR TRIM(NCOL) = ''
      OR TRIM(NNTBL) NOT SIMILAR TO '[0-9]+') THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  NT = CAST(TRIM(NNTBL) AS INTEGER);
  E = NULL;
  SELECT FIRST 1 ENG FROM COLUMNS
    WHERE TBL = :NT AND NSTR = TRIM(:NCOL) AND GOD IS NOT DISTINCT FROM STRUCTURE_YEAR(:NT, :NGOD)
    ORDER BY AUTOINC
    INTO :E;
  E = UPPER(TRIM(E));
  IF (E SIMILAR TO 'N[1-9][0-9]?') THEN
  BEGIN
    IDX = CAST(SUBSTRING(E FROM 2) AS SMALLINT);
    IF (IDX NOT BETWEEN 1 AND 30) THEN
      IDX = NULL;
  END
  SUSPEND;
END^

/* FINDVAR: the value of one cell (0 when the table or the column is
   unknown, the row is missing or the cell is empty). */
CREATE PROCEDURE FINDVAR (NNTBL VARCHAR(3), NLPU VARCHAR(6), NPERIOD VARCHAR(3), NGOD INTEGER,
                          NROW VARCHAR(3), NCOL VARCHAR(4), ISSVOD VARCHAR(1), ONESOME VARCHAR(4))
RETURNS (NVAL NUMERIC(18,2))
AS
DECLARE IDX SMALLINT;
DECLARE RW VARCHAR(3);
BEGIN
  NVAL = 0;
  SELECT IDX FROM CTL_CELLCOL(:NNTBL, :NCOL, :NGOD) INTO :IDX;
  IF (IDX IS NOT NULL) THEN
  BEGIN
    RW = LPAD(TRIM(COALESCE(NROW, '')), 3, '0');
    EXECUTE STATEMENT ('select sum(N' || IDX || ') from ' || TRIM(IIF(ISSVOD = '+', 'SVOD', 'TBL'))
                       || ' where ntbl = ? and lpu = ? and period = ? and god = ? and "ROW" = ?')
      (CAST(TRIM(NNTBL) AS INTEGER), NLPU, NPERIOD, NGOD, RW)
      INTO :NVAL;
    NVAL = COALESCE(NVAL, 0);
  END
  SUSPEND;
END^

/* SAVEVAR: writes one cell; in SVOD a one-line table's TEMP lines of the
   same key change too, so that an open consolidation shows the value.
   Returns one row: CHANGED, the number of TBL/SVOD rows written. */
CREATE PROCEDURE SAVEVAR (NNTBL VARCHAR(3), NLPU VARCHAR(6), NPERIOD VARCHAR(3), NGOD INTEGER,
                          NROW VARCHAR(3), NCOL VARCHAR(4), ISSVOD VARCHAR(1), ONESOME VARCHAR(4),
                          NVAL NUMERIC(18,2))
RETURNS (CHANGED INTEGER)
AS
DECLARE IDX SMALLINT;
BEGIN
  CHANGED = 0;
  SELECT IDX FROM CTL_CELLCOL(:NNTBL, :NCOL, :NGOD) INTO :IDX;
  IF (IDX IS NOT NULL) THEN
    SELECT CHANGED FROM CTL_WRITE(IIF(:ISSVOD = '+', 'SVOD', 'TBL'), CAST(TRIM(:NNTBL) AS INTEGER), :NLPU,
                                  :NPERIOD, :NGOD, LPAD(TRIM(COALESCE(:NROW, '')), 3, '0'), :IDX, :ONESOME, :NVAL)
      INTO :CHANGED;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
