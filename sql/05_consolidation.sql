/*
  Consolidation inside the database.

    CONS_FILL_MEMBERS  (executable)  expands the composition of a territory
                                     into CONS_MEMBER;
    UPDATESVOD         (executable)  corrects one column of a composite
                                     period whose count rule is "beg",
                                     "end" or "avg";
    UPDATESVOD2        (executable)  the same, reading an institution's own
                                     member periods from TBL;
    AVGONEUPDATE, AVGONEUPDATE2, AVGUPDATE, AVGUPDATE2
                       (executable)  averages over member periods for the
                                     one-line / multi-row tables, from SVOD
                                     or from TBL.

  Compositions
  ------------
  KODIF.A3 of a consolidation unit is the concatenation of the
  four-character C codes of its members. A member that is itself a unit
  (its A3 is not blank) is replaced by its own members, to any depth. A
  unit is expanded once: a unit that names itself counts its own code once,
  a unit met again elsewhere (a repeated member, a cycle) is skipped. The
  leaves are the codes x whose data rows have LPU = any two characters
  followed by x.

  CONS_MEMBER holds the leaves (KIND 'L'), the expanded units (KIND 'U')
  and the stamp of the expansion (KIND 'S') per territory for the
  attachment that filled it; the client fills
  it before a build and joins it by code, so that no code from a
  reference file ever becomes SQL text.

  Count rules
  -----------
  Columns are named only N1..N30 (CONS_NCOL); any other name is refused.
  The count rule of a column is read from the columns of the table's
  structure year (STRUCTURE_YEAR), so a table with several structure years
  has one answer. UPDATESVOD reads the member periods of the territory from
  SVOD when they are stored; when a member period that the members have
  data for is not stored there, it computes the rule from the members'
  rows in TBL instead of keeping the plain sum.
*/

CREATE EXCEPTION CONS_ERROR 'Ошибка свода';

/* Leaves and expanded units of the compositions this attachment asked for. */
CREATE GLOBAL TEMPORARY TABLE CONS_MEMBER (
    LPU   VARCHAR(8)   NOT NULL,
    CODE  VARCHAR(6)   NOT NULL,
    KIND  CHAR(1)      NOT NULL,
    POS   BIGINT       NOT NULL
) ON COMMIT PRESERVE ROWS;

CREATE INDEX CONS_MEMBER_CODE ON CONS_MEMBER (LPU, CODE);

/* Advanced by every change of KODIF, at once and again when the changing
   transaction commits, so that an expansion kept in CONS_MEMBER (its row
   of KIND 'S' holds the stamp it was made at) is made again. */
CREATE SEQUENCE CONS_KODIF_STAMP;

COMMIT;

SET TERM ^ ;

CREATE TRIGGER CONS_KODIF_CHANGED FOR KODIF
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE X BIGINT;
BEGIN
  X = GEN_ID(CONS_KODIF_STAMP, 1);
  X = RDB$SET_CONTEXT('USER_TRANSACTION', 'CONS_KODIF', '1');
END^

CREATE TRIGGER CONS_KODIF_COMMIT
ACTIVE ON TRANSACTION COMMIT POSITION 11
AS
DECLARE X BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CONS_KODIF') IS NOT NULL) THEN
  BEGIN
    X = GEN_ID(CONS_KODIF_STAMP, 1);
    X = RDB$SET_CONTEXT('USER_TRANSACTION', 'CONS_KODIF', NULL);
  END
END^

/* The index 1..30 of a value column name N1..N30 (any case, blanks
   around allowed); null for every other name. */
CREATE FUNCTION CONS_NCOL (ENG VARCHAR(40))
RETURNS SMALLINT
AS
DECLARE E VARCHAR(40);
DECLARE I INTEGER;
BEGIN
  E = UPPER(TRIM(COALESCE(ENG, '')));
  IF (E NOT SIMILAR TO 'N[1-9][0-9]?') THEN
    RETURN NULL;
  I = CAST(SUBSTRING(E FROM 2) AS INTEGER);
  IF (I < 1 OR I > 30) THEN
    RETURN NULL;
  RETURN I;
END^

/* A composition as fixed slots of twelve characters: each non-blank
   four-character piece of A3 padded to six, followed by the code of the
   unit it belongs to (PARENT) padded to six. */
CREATE FUNCTION CONS_SLOTS (A3 VARCHAR(250), PARENT VARCHAR(6))
RETURNS VARCHAR(800)
AS
DECLARE S VARCHAR(800) = '';
DECLARE I INTEGER = 1;
DECLARE P VARCHAR(4);
BEGIN
  WHILE (I <= CHAR_LENGTH(COALESCE(A3, ''))) DO
  BEGIN
    P = TRIM(SUBSTRING(A3 FROM I FOR 4));
    IF (P <> '') THEN
      S = S || RPAD(P, 6) || RPAD(COALESCE(PARENT, ''), 6);
    I = I + 4;
  END
  RETURN S;
END^

/* Expands the composition of the territory whose KODIF.A is TERRITORY into
   CONS_MEMBER (previous rows of that territory are replaced). A territory
   with a blank A3 is its own single leaf; an unknown one has none. A unit
   that lists its own code contributes that code as a leaf once; a unit met
   a second time anywhere else (a repeated member, a cycle) is skipped. */
CREATE PROCEDURE CONS_FILL_MEMBERS (TERRITORY VARCHAR(8))
AS
DECLARE STAMP BIGINT;
DECLARE OWN_C VARCHAR(6);
DECLARE A3 VARCHAR(250);
DECLARE QUEUE VARCHAR(32000);
DECLARE X VARCHAR(6);
DECLARE PARENT VARCHAR(6);
DECLARE SUB VARCHAR(250);
DECLARE N INTEGER = 0;
BEGIN
  /* an expansion made since the last change of KODIF serves as it is */
  STAMP = GEN_ID(CONS_KODIF_STAMP, 0);
  IF (EXISTS (SELECT 1 FROM CONS_MEMBER WHERE LPU = :TERRITORY AND KIND = 'S' AND POS = :STAMP)) THEN
    EXIT;
  DELETE FROM CONS_MEMBER WHERE LPU = :TERRITORY;
  INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, '', 'S', :STAMP);
  SELECT FIRST 1 TRIM(C), A3 FROM KODIF WHERE A = :TERRITORY INTO :OWN_C, :A3;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  IF (TRIM(COALESCE(A3, '')) = '') THEN
  BEGIN
    INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, :OWN_C, 'L', 1);
    EXIT;
  END
  INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, :OWN_C, 'U', 0);
  QUEUE = CONS_SLOTS(A3, OWN_C);
  WHILE (QUEUE <> '') DO
  BEGIN
    X = TRIM(SUBSTRING(QUEUE FROM 1 FOR 6));
    PARENT = TRIM(SUBSTRING(QUEUE FROM 7 FOR 6));
    QUEUE = SUBSTRING(QUEUE FROM 13);
    SUB = NULL;
    IF (X = PARENT) THEN
    BEGIN
      /* a unit naming itself: its own rows, once */
      IF (NOT EXISTS (SELECT 1 FROM CONS_MEMBER WHERE LPU = :TERRITORY AND CODE = :X AND KIND = 'L')) THEN
      BEGIN
        N = N + 1;
        INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, :X, 'L', :N);
      END
    END
    ELSE IF (NOT EXISTS (SELECT 1 FROM CONS_MEMBER WHERE LPU = :TERRITORY AND CODE = :X AND KIND = 'U')) THEN
    BEGIN
      SELECT FIRST 1 A3 FROM KODIF WHERE C = :X AND TRIM(COALESCE(A3, '')) <> '' ORDER BY A INTO :SUB;
      IF (SUB IS NOT NULL) THEN
      BEGIN
        INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, :X, 'U', 0);
        QUEUE = QUEUE || CONS_SLOTS(SUB, X);
      END
      ELSE IF (NOT EXISTS (SELECT 1 FROM CONS_MEMBER WHERE LPU = :TERRITORY AND CODE = :X AND KIND = 'L')) THEN
      BEGIN
        N = N + 1;
        INSERT INTO CONS_MEMBER (LPU, CODE, KIND, POS) VALUES (:TERRITORY, :X, 'L', :N);
      END
    END
  END
END^

/* The member periods of a composite period, in calendar order:
   NUMPER 4 (quarterly theme) or 12 (monthly theme); none otherwise. */
CREATE PROCEDURE CONS_PERIODS (INPERIOD VARCHAR(5), NUMPER INTEGER)
RETURNS (I INTEGER, P VARCHAR(3))
AS
DECLARE C VARCHAR(5);
DECLARE FIRSTM INTEGER = 0;
DECLARE LASTM INTEGER = 0;
BEGIN
  C = TRIM(INPERIOD);
  I = 0;
  IF (NUMPER = 4) THEN
  BEGIN
    FOR SELECT P FROM (
          SELECT 1 K, 'I' P FROM RDB$DATABASE WHERE :C IN ('1-3', 'Iп', 'год') UNION ALL
          SELECT 2, 'II' FROM RDB$DATABASE WHERE :C IN ('1-3', 'Iп', 'год') UNION ALL
          SELECT 3, 'III' FROM RDB$DATABASE WHERE :C IN ('1-3', 'IIп', 'год') UNION ALL
          SELECT 4, 'IV' FROM RDB$DATABASE WHERE :C IN ('IIп', 'год')) ORDER BY K
        INTO :P
    DO
    BEGIN
      I = I + 1;
      SUSPEND;
    END
    EXIT;
  END
  IF (NUMPER <> 12) THEN
    EXIT;
  IF (C = '1-3') THEN BEGIN FIRSTM = 1; LASTM = 9; END
  ELSE IF (C IN ('102', '104', '105', '107', '108', '110', '111')) THEN
  BEGIN
    FIRSTM = 1;
    LASTM = CAST(SUBSTRING(C FROM 2) AS INTEGER);
  END
  ELSE IF (C = 'I') THEN BEGIN FIRSTM = 1; LASTM = 3; END
  ELSE IF (C = 'II') THEN BEGIN FIRSTM = 4; LASTM = 6; END
  ELSE IF (C = 'III') THEN BEGIN FIRSTM = 7; LASTM = 9; END
  ELSE IF (C = 'IV') THEN BEGIN FIRSTM = 10; LASTM = 12; END
  ELSE IF (C = 'Iп') THEN BEGIN FIRSTM = 1; LASTM = 6; END
  ELSE IF (C = 'IIп') THEN BEGIN FIRSTM = 7; LASTM = 12; END
  ELSE IF (C = 'год') THEN BEGIN FIRSTM = 1; LASTM = 12; END
  WHILE (FIRSTM >= 1 AND FIRSTM <= LASTM) DO
  BEGIN
    I = I + 1;
    P = LPAD(CAST(FIRSTM AS VARCHAR(2)), 2, '0');
    SUSPEND;
    FIRSTM = FIRSTM + 1;
  END
END^

/* The text of a source of member rows, alias S, with the named parameters
   :NT, :GOD and :LPU:
     S  the territory's own rows in SVOD,
     T  the institution's own rows in TBL,
     M  the rows in TBL of the leaves of the territory (CONS_MEMBER). */
CREATE FUNCTION CONS_SOURCE (SRC CHAR(1))
RETURNS VARCHAR(300)
AS
BEGIN
  IF (SRC = 'S') THEN
    RETURN 'SVOD s where s.ntbl = :NT and s.god = :GOD and s.lpu = :LPU';
  IF (SRC = 'T') THEN
    RETURN 'TBL s where s.ntbl = :NT and s.god = :GOD and s.lpu = :LPU';
  RETURN 'TBL s where s.ntbl = :NT and s.god = :GOD and exists (select 1 from CONS_MEMBER m '
      || 'where m.lpu = :LPU and m.kind = ''L'' and m.code = substring(s.lpu from 3))';
END^

/* The rows of a table listed in ROWS for its structure year (all its row
   sets when no structure year applies), as a condition on S. */
CREATE FUNCTION CONS_ROWSCOND (NT INTEGER, GOD INTEGER)
RETURNS VARCHAR(200)
AS
DECLARE SY INTEGER;
BEGIN
  SY = STRUCTURE_YEAR(NT, GOD);
  RETURN ' and exists (select 1 from "ROWS" r where r.tbl = ' || NT || ' and r.a = s."ROW"'
      || IIF(SY IS NULL, '', ' and r.god = ' || SY) || ')';
END^

/* Averages: the sum of the column over the member set P1..P12 (blank
   items skipped) divided by the number of member periods that have row
   "001" in the source, 0 when none has; written into the rows of INPERIOD
   of the territory in SVOD, and for a one-line table also in TEMP. */
CREATE PROCEDURE CONS_AVG (SRC CHAR(1), ONESOME VARCHAR(4), IDX SMALLINT, NT INTEGER, GOD INTEGER,
                           LPU VARCHAR(8), INPERIOD VARCHAR(5),
                           P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                           P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                           P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
DECLARE SRCSQL VARCHAR(300);
DECLARE PERS VARCHAR(300);
DECLARE C INTEGER;
DECLARE R VARCHAR(5);
DECLARE V DOUBLE PRECISION;
DECLARE W NUMERIC(18,2);
BEGIN
  SRCSQL = CONS_SOURCE(SRC);
  PERS = ' and s.period in (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12)';
  EXECUTE STATEMENT ('select count(distinct s.period) from ' || SRCSQL || PERS || ' and s."ROW" = ''001''')
    (NT := :NT, GOD := :GOD, LPU := :LPU,
     P1 := NULLIF(TRIM(:P1), ''), P2 := NULLIF(TRIM(:P2), ''), P3 := NULLIF(TRIM(:P3), ''),
     P4 := NULLIF(TRIM(:P4), ''), P5 := NULLIF(TRIM(:P5), ''), P6 := NULLIF(TRIM(:P6), ''),
     P7 := NULLIF(TRIM(:P7), ''), P8 := NULLIF(TRIM(:P8), ''), P9 := NULLIF(TRIM(:P9), ''),
     P10 := NULLIF(TRIM(:P10), ''), P11 := NULLIF(TRIM(:P11), ''), P12 := NULLIF(TRIM(:P12), ''))
    INTO :C;
  FOR EXECUTE STATEMENT ('select s."ROW", sum(s.N' || IDX || ') from ' || SRCSQL || PERS
                         || IIF(ONESOME = 'some', CONS_ROWSCOND(NT, GOD), '') || ' group by s."ROW"')
    (NT := :NT, GOD := :GOD, LPU := :LPU,
     P1 := NULLIF(TRIM(:P1), ''), P2 := NULLIF(TRIM(:P2), ''), P3 := NULLIF(TRIM(:P3), ''),
     P4 := NULLIF(TRIM(:P4), ''), P5 := NULLIF(TRIM(:P5), ''), P6 := NULLIF(TRIM(:P6), ''),
     P7 := NULLIF(TRIM(:P7), ''), P8 := NULLIF(TRIM(:P8), ''), P9 := NULLIF(TRIM(:P9), ''),
     P10 := NULLIF(TRIM(:P10), ''), P11 := NULLIF(TRIM(:P11), ''), P12 := NULLIF(TRIM(:P12), ''))
    INTO :R, :V
  DO
  BEGIN
    W = IIF(C > 0, COALESCE(V, 0) / C, 0);
    EXECUTE STATEMENT ('update SVOD set N' || IDX || ' = :W where ntbl = :NT and god = :GOD and lpu = :LPU '
                       || 'and period = :PER and "ROW" = :R')
      (W := :W, NT := :NT, GOD := :GOD, LPU := :LPU, PER := :INPERIOD, R := :R);
    IF (ONESOME <> 'some') THEN
      EXECUTE STATEMENT ('update TEMP set N' || IDX || ' = :W where ntbl = :NT and god = :GOD and lpu = :LPU '
                         || 'and period = :PER and "ROW" = :R')
        (W := :W, NT := :NT, GOD := :GOD, LPU := :LPU, PER := :INPERIOD, R := :R);
  END
END^

/* "beg" / "end": the value of the first member period, in the given
   order, that has row "001" in the source; nothing changes when none has.
   One-line: the column of every SVOD and TEMP row of INPERIOD. Multi-row:
   each row of that period (of the table's rows) into the same row of
   INPERIOD in SVOD. */
CREATE PROCEDURE CONS_PICK (SRC CHAR(1), ONESOME VARCHAR(4), IDX SMALLINT, NT INTEGER, GOD INTEGER,
                            LPU VARCHAR(8), INPERIOD VARCHAR(5), ORDERED VARCHAR(100))
AS
DECLARE SRCSQL VARCHAR(300);
DECLARE S VARCHAR(3);
DECLARE P VARCHAR(6);
DECLARE REST VARCHAR(100);
DECLARE HAS INTEGER;
DECLARE R VARCHAR(5);
DECLARE V NUMERIC(18,2);
BEGIN
  SRCSQL = CONS_SOURCE(SRC);
  S = NULL;
  REST = ORDERED;
  WHILE (S IS NULL AND REST <> '') DO
  BEGIN
    P = TRIM(SUBSTRING(REST FROM 1 FOR 6));
    REST = SUBSTRING(REST FROM 7);
    EXECUTE STATEMENT ('select count(*) from (select first 1 1 x from ' || SRCSQL
                       || ' and s.period = :PER and s."ROW" = ''001'')')
      (NT := :NT, GOD := :GOD, LPU := :LPU, PER := :P)
      INTO :HAS;
    IF (HAS > 0) THEN
      S = P;
  END
  IF (S IS NULL) THEN
    EXIT;
  IF (ONESOME <> 'some') THEN
  BEGIN
    EXECUTE STATEMENT ('select sum(s.N' || IDX || ') from ' || SRCSQL || ' and s.period = :PER and s."ROW" = ''001''')
      (NT := :NT, GOD := :GOD, LPU := :LPU, PER := :S)
      INTO :V;
    EXECUTE STATEMENT ('update SVOD set N' || IDX || ' = :V where ntbl = :NT and god = :GOD and lpu = :LPU and period = :PER')
      (V := :V, NT := :NT, GOD := :GOD, LPU := :LPU, PER := :INPERIOD);
    EXECUTE STATEMENT ('update TEMP set N' || IDX || ' = :V where ntbl = :NT and god = :GOD and lpu = :LPU and period = :PER')
      (V := :V, NT := :NT, GOD := :GOD, LPU := :LPU, PER := :INPERIOD);
    EXIT;
  END
  FOR EXECUTE STATEMENT ('select s."ROW", sum(s.N' || IDX || ') from ' || SRCSQL || ' and s.period = :PER'
                         || CONS_ROWSCOND(NT, GOD) || ' group by s."ROW"')
    (NT := :NT, GOD := :GOD, LPU := :LPU, PER := :S)
    INTO :R, :V
  DO
    EXECUTE STATEMENT ('update SVOD set N' || IDX || ' = :V where ntbl = :NT and god = :GOD and lpu = :LPU '
                       || 'and period = :PER and "ROW" = :R')
      (V := :V, NT := :NT, GOD := :GOD, LPU := :LPU, PER := :INPERIOD, R := :R);
END^

/* The common work of UPDATESVOD and UPDATESVOD2 for one source. */
CREATE PROCEDURE CONS_CORRECT (SRC CHAR(1), INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8),
                               INENG VARCHAR(10), ONESOME VARCHAR(4), INPERIOD VARCHAR(3), NUMPER INTEGER)
AS
DECLARE IDX SMALLINT;
DECLARE NT INTEGER;
DECLARE GOD INTEGER;
DECLARE RULE VARCHAR(3);
DECLARE MSG VARCHAR(200);
DECLARE I INTEGER;
DECLARE P VARCHAR(3);
DECLARE FWD VARCHAR(100) = '';
DECLARE BWD VARCHAR(100) = '';
DECLARE PP1 VARCHAR(3) = ' ';
DECLARE PP2 VARCHAR(3) = ' ';
DECLARE PP3 VARCHAR(3) = ' ';
DECLARE PP4 VARCHAR(3) = ' ';
DECLARE PP5 VARCHAR(3) = ' ';
DECLARE PP6 VARCHAR(3) = ' ';
DECLARE PP7 VARCHAR(3) = ' ';
DECLARE PP8 VARCHAR(3) = ' ';
DECLARE PP9 VARCHAR(3) = ' ';
DECLARE PP10 VARCHAR(3) = ' ';
DECLARE PP11 VARCHAR(3) = ' ';
DECLARE PP12 VARCHAR(3) = ' ';
DECLARE STORED INTEGER;
DECLARE HAS INTEGER;
BEGIN
  IDX = CONS_NCOL(INENG);
  IF (IDX IS NULL) THEN
  BEGIN
    MSG = 'Недопустимое имя столбца: ' || COALESCE(TRIM(INENG), '');
    EXCEPTION CONS_ERROR MSG;
  END
  IF (TRIM(COALESCE(INNTBL, '')) NOT SIMILAR TO '[0-9]{1,3}' OR TRIM(COALESCE(INGOD, '')) NOT SIMILAR TO '[0-9]{1,4}') THEN
  BEGIN
    MSG = 'Неверный номер таблицы или год: ' || COALESCE(TRIM(INNTBL), '') || ', ' || COALESCE(TRIM(INGOD), '');
    EXCEPTION CONS_ERROR MSG;
  END
  NT = CAST(TRIM(INNTBL) AS INTEGER);
  GOD = CAST(TRIM(INGOD) AS INTEGER);

  /* the column's rule in the table's structure year, else in any year */
  SELECT FIRST 1 LOWER(TRIM(COUNTAS)) FROM COLUMNS
    WHERE TBL = :NT AND UPPER(TRIM(ENG)) = 'N' || :IDX
      AND (STRUCTURE_YEAR(:NT, :GOD) IS NULL OR GOD = STRUCTURE_YEAR(:NT, :GOD))
    INTO :RULE;
  IF (ROW_COUNT = 0) THEN
    SELECT FIRST 1 LOWER(TRIM(COUNTAS)) FROM COLUMNS WHERE TBL = :NT AND UPPER(TRIM(ENG)) = 'N' || :IDX
      ORDER BY GOD DESC NULLS FIRST INTO :RULE;
  IF (RULE IS NULL OR RULE NOT IN ('beg', 'end', 'avg')) THEN
    EXIT;

  FOR SELECT I, P FROM CONS_PERIODS(:INPERIOD, :NUMPER) INTO :I, :P DO
  BEGIN
    FWD = FWD || RPAD(P, 6);
    BWD = RPAD(P, 6) || BWD;
    IF (I = 1) THEN PP1 = P;
    ELSE IF (I = 2) THEN PP2 = P;
    ELSE IF (I = 3) THEN PP3 = P;
    ELSE IF (I = 4) THEN PP4 = P;
    ELSE IF (I = 5) THEN PP5 = P;
    ELSE IF (I = 6) THEN PP6 = P;
    ELSE IF (I = 7) THEN PP7 = P;
    ELSE IF (I = 8) THEN PP8 = P;
    ELSE IF (I = 9) THEN PP9 = P;
    ELSE IF (I = 10) THEN PP10 = P;
    ELSE IF (I = 11) THEN PP11 = P;
    ELSE IF (I = 12) THEN PP12 = P;
  END
  IF (FWD = '') THEN
    EXIT;

  /* A territory's stored member periods serve only when every member
     period that its members have data for is stored; otherwise the rule
     is computed from the members' rows. */
  IF (SRC = 'S') THEN
  BEGIN
    EXECUTE PROCEDURE CONS_FILL_MEMBERS(:INLPU);
    FOR SELECT P FROM CONS_PERIODS(:INPERIOD, :NUMPER) INTO :P DO
    BEGIN
      SELECT COUNT(*) FROM (SELECT FIRST 1 1 X FROM SVOD
        WHERE NTBL = :NT AND GOD = :GOD AND LPU = :INLPU AND PERIOD = :P AND "ROW" = '001') INTO :STORED;
      IF (STORED = 0) THEN
      BEGIN
        SELECT COUNT(*) FROM (SELECT FIRST 1 1 X FROM TBL S
          WHERE S.NTBL = :NT AND S.GOD = :GOD AND S.PERIOD = :P AND S."ROW" = '001'
            AND EXISTS (SELECT 1 FROM CONS_MEMBER M
                        WHERE M.LPU = :INLPU AND M.KIND = 'L' AND M.CODE = SUBSTRING(S.LPU FROM 3))) INTO :HAS;
        IF (HAS > 0) THEN
          SRC = 'M';
      END
    END
  END

  IF (RULE = 'beg') THEN
    EXECUTE PROCEDURE CONS_PICK(:SRC, :ONESOME, :IDX, :NT, :GOD, :INLPU, :INPERIOD, :FWD);
  ELSE IF (RULE = 'end') THEN
    EXECUTE PROCEDURE CONS_PICK(:SRC, :ONESOME, :IDX, :NT, :GOD, :INLPU, :INPERIOD, :BWD);
  ELSE
    EXECUTE PROCEDURE CONS_AVG(:SRC, :ONESOME, :IDX, :NT, :GOD, :INLPU, :INPERIOD,
                               :PP1, :PP2, :PP3, :PP4, :PP5, :PP6, :PP7, :PP8, :PP9, :PP10, :PP11, :PP12);
END^

/* Corrects column INENG of the composite period INPERIOD of territory
   INLPU after the plain sum of its member periods. ISTBLYEAR "+" reads an
   institution's own member periods from TBL (UPDATESVOD2). PER, the member
   list as text, is not used: the members follow from INPERIOD and NUMPER. */
CREATE PROCEDURE UPDATESVOD2 (INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8), INENG VARCHAR(10),
                              ONESOME VARCHAR(4), INPERIOD VARCHAR(3), PER VARCHAR(1000), NUMPER INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE CONS_CORRECT('T', :INNTBL, :INGOD, :INLPU, :INENG, :ONESOME, :INPERIOD, :NUMPER);
END^

CREATE PROCEDURE UPDATESVOD (INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8), INENG VARCHAR(10),
                             ONESOME VARCHAR(4), INPERIOD VARCHAR(3), ISTBLYEAR VARCHAR(1), PER VARCHAR(1000),
                             NUMPER INTEGER)
AS
BEGIN
  IF (TRIM(COALESCE(ISTBLYEAR, '')) = '+') THEN
    EXECUTE PROCEDURE UPDATESVOD2(:INNTBL, :INGOD, :INLPU, :INENG, :ONESOME, :INPERIOD, :PER, :NUMPER);
  ELSE
    EXECUTE PROCEDURE CONS_CORRECT('S', :INNTBL, :INGOD, :INLPU, :INENG, :ONESOME, :INPERIOD, :NUMPER);
END^

/* The four averages: P1..P4 form the member set when NUMPER is 4,
   P1..P12 when it is 12; with any other NUMPER nothing changes. */
CREATE PROCEDURE CONS_AVG_CALL (SRC CHAR(1), ONESOME VARCHAR(4), INENG VARCHAR(10), INNTBL VARCHAR(3),
                                INGOD VARCHAR(4), INLPU VARCHAR(8), INPERIOD VARCHAR(3), NUMPER INTEGER,
                                P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                                P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                                P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
DECLARE IDX SMALLINT;
DECLARE MSG VARCHAR(200);
BEGIN
  IDX = CONS_NCOL(INENG);
  IF (IDX IS NULL) THEN
  BEGIN
    MSG = 'Недопустимое имя столбца: ' || COALESCE(TRIM(INENG), '');
    EXCEPTION CONS_ERROR MSG;
  END
  IF (TRIM(COALESCE(INNTBL, '')) NOT SIMILAR TO '[0-9]{1,3}' OR TRIM(COALESCE(INGOD, '')) NOT SIMILAR TO '[0-9]{1,4}') THEN
  BEGIN
    MSG = 'Неверный номер таблицы или год: ' || COALESCE(TRIM(INNTBL), '') || ', ' || COALESCE(TRIM(INGOD), '');
    EXCEPTION CONS_ERROR MSG;
  END
  IF (NUMPER = 4) THEN
    EXECUTE PROCEDURE CONS_AVG(:SRC, :ONESOME, :IDX, CAST(TRIM(:INNTBL) AS INTEGER), CAST(TRIM(:INGOD) AS INTEGER),
                               :INLPU, :INPERIOD, :P1, :P2, :P3, :P4, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ');
  ELSE IF (NUMPER = 12) THEN
    EXECUTE PROCEDURE CONS_AVG(:SRC, :ONESOME, :IDX, CAST(TRIM(:INNTBL) AS INTEGER), CAST(TRIM(:INGOD) AS INTEGER),
                               :INLPU, :INPERIOD, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12);
END^

CREATE PROCEDURE AVGONEUPDATE (INENG VARCHAR(10), INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8),
                               INPERIOD VARCHAR(3), NUMPER INTEGER,
                               P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                               P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                               P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
BEGIN
  EXECUTE PROCEDURE CONS_AVG_CALL('S', 'one', :INENG, :INNTBL, :INGOD, :INLPU, :INPERIOD, :NUMPER,
                                  :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12);
END^

CREATE PROCEDURE AVGONEUPDATE2 (INENG VARCHAR(10), INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8),
                                INPERIOD VARCHAR(3), NUMPER INTEGER,
                                P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                                P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                                P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
BEGIN
  EXECUTE PROCEDURE CONS_AVG_CALL('T', 'one', :INENG, :INNTBL, :INGOD, :INLPU, :INPERIOD, :NUMPER,
                                  :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12);
END^

CREATE PROCEDURE AVGUPDATE (INENG VARCHAR(10), INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8),
                            INPERIOD VARCHAR(3), NUMPER INTEGER,
                            P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                            P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                            P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
BEGIN
  EXECUTE PROCEDURE CONS_AVG_CALL('S', 'some', :INENG, :INNTBL, :INGOD, :INLPU, :INPERIOD, :NUMPER,
                                  :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12);
END^

CREATE PROCEDURE AVGUPDATE2 (INENG VARCHAR(10), INNTBL VARCHAR(3), INGOD VARCHAR(4), INLPU VARCHAR(8),
                             INPERIOD VARCHAR(3), NUMPER INTEGER,
                             P1 VARCHAR(3), P2 VARCHAR(3), P3 VARCHAR(3), P4 VARCHAR(3),
                             P5 VARCHAR(3), P6 VARCHAR(3), P7 VARCHAR(3), P8 VARCHAR(3),
                             P9 VARCHAR(3), P10 VARCHAR(3), P11 VARCHAR(3), P12 VARCHAR(3))
AS
BEGIN
  EXECUTE PROCEDURE CONS_AVG_CALL('T', 'some', :INENG, :INNTBL, :INGOD, :INLPU, :INPERIOD, :NUMPER,
                                  :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12);
END^

SET TERM ; ^

COMMIT;
