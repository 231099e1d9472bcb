/*
  Demo tables that go to Medstat (the federal statistics system) and their
  consolidated yearly figures, so that the Medstat export has something to
  append to medstat/MEDCTAT.DBF:
    theme 040 (yearly)
      102  form 030 table 3600  multi-row, rehabilitation and palliative wards
      105  form 030.01 table 3100  multi-row, beds by profile (N1..N19)
  The figures are consolidated (SVOD, period 'год') for 2024 and 2025: each
  district's rows follow small deterministic rules, the region's rows are
  the sums of its districts. Column N2 of table 105 is left empty for the
  Ozersk district (the export writes an empty field).
*/

INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA, KOLROW, FROMTBL, ALIGNGR, ALIGNGR_800, ORDERSP, PODPIS, ISBOLD, GETCELLPARAMS)
  VALUES ('040', '0300000', '003600', '102', 'Т.3600. Отделения медицинской реабилитации и паллиативной помощи', 'свод:_сумма', '4', NULL, '5', '5', NULL, NULL, NULL, NULL);
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA, KOLROW, FROMTBL, ALIGNGR, ALIGNGR_800, ORDERSP, PODPIS, ISBOLD, GETCELLPARAMS)
  VALUES ('040', '0300100', '003100', '105', 'Т.3100. Коечный фонд по профилям и его использование', 'свод:_сумма', '16', NULL, '5', '5', NULL, NULL, NULL, NULL);

/* ---------------------------------------------------------------- 102 */
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('001', 'Всего отделений (сумма строк 2-4)', '0300000003600', 1, 102);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('002', 'медицинской реабилитации взрослых', '0300000003600', 2, 102);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('003', 'медицинской реабилитации детей', '0300000003600', 3, 102);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('004', 'паллиативной медицинской помощи', '0300000003600', 4, 102);

INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'period_', 'Период=70', NULL, NULL, '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'GOD', 'Год=40', NULL, NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'lpu_', 'Учреждение=150', NULL, NULL, '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'row_B', 'Отделения=200', NULL, 'rows', '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'row_A', 'стр=25', NULL, 'rows', '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'N1', 'Число отделений|1=80', '1', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'N2', 'Коек в них|2=80', '2', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'N3', 'Пролечено пациентов|3=80', '3', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 102, 'N4', 'Проведено койко-дней|4=80', '4', NULL, NULL, NULL, '0', NULL);

/* ---------------------------------------------------------------- 105 */
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('101', 'Всего коек (сумма строк 2-8)', '0300100003100', 1, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('002', 'терапевтические', '0300100003100', 2, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('003', 'кардиологические', '0300100003100', 3, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('004', 'неврологические', '0300100003100', 4, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('005', 'хирургические', '0300100003100', 5, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('006', 'травматологические', '0300100003100', 6, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('007', 'педиатрические', '0300100003100', 7, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('008', 'инфекционные', '0300100003100', 8, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('017', 'онкологические (взрослые)', '0300100003100', 9, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('171', 'онкологические для детей', '0300100003100', 10, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('029', 'психиатрические (взрослые)', '0300100003100', 11, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('291', 'психиатрические для детей', '0300100003100', 12, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('092', 'реабилитационные соматические', '0300100003100', 13, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('093', 'реабилитационные для больных с поражением ЦНС', '0300100003100', 14, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('096', 'паллиативные', '0300100003100', 15, 105);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('001', 'Справочно: койки для новорожденных', '0300100003100', 16, 105);

INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'period_', 'Период=70', NULL, NULL, '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'GOD', 'Год=40', NULL, NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'lpu_', 'Учреждение=150', NULL, NULL, '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'row_B', 'Профиль коек=200', NULL, 'rows', '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'row_A', 'стр=25', NULL, 'rows', '+', NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N1', 'Коек на конец года|1=80', '1', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N2', 'в т.ч. для детей|2=80', '2', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N3', 'Среднегодовых коек|3=80', '3', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N4', 'из них для детей|4=80', '4', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N5', 'Поступило пациентов|5=80', '5', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N6', 'из них детей|6=80', '6', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N7', 'из них сельских жителей|7=80', '7', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N8', 'Переведено в другие отделения|8=80', '8', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N9', 'Выписано пациентов|9=80', '9', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N10', 'из них детей|10=80', '10', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N11', 'в т.ч. в дневные стационары|11=80', '11', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N12', 'Умерло|12=80', '12', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N13', 'из них детей|13=80', '13', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N14', 'Проведено койко-дней, всего|14=80', '14', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N15', 'Коек для новорожденных|15=80', '15', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N16', 'Проведено койко-дней взрослыми|16=80', '16', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N17', 'из них старше трудоспособного возраста|17=80', '17', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N18', 'Койко-дней закрытия на ремонт|18=80', '18', NULL, NULL, NULL, '0', NULL);
INSERT INTO COLUMNS (AUTOINC, TBL, ENG, RUS, NSTR, SPR, NOEMP, COUNTAS, DECIMAL_FM, FORMULA) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 105, 'N19', 'Коек сверх сметы на конец года|19=80', '19', NULL, NULL, NULL, '0', NULL);

SET TERM ^ ;

/* ----------------------------------------------------------------------
   Consolidated figures of the districts: S is a district's size, R the
   row's position, C the column. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE S INTEGER;
  DECLARE Y INTEGER;
  DECLARE R INTEGER;
  DECLARE ROWCODE VARCHAR(3);
  DECLARE F DOUBLE PRECISION;
BEGIN
  FOR SELECT LPU, S FROM (
        SELECT '010100' LPU, 9 S FROM RDB$DATABASE UNION ALL
        SELECT '010200', 4 FROM RDB$DATABASE UNION ALL
        SELECT '010300', 3 FROM RDB$DATABASE UNION ALL
        SELECT '010400', 2 FROM RDB$DATABASE)
      INTO :LPU, :S
  DO
  BEGIN
    Y = 2024;
    WHILE (Y <= 2025) DO
    BEGIN
      F = S * IIF(Y = 2025, 1.03e0, 1e0);
      /* 102: wards, beds, patients, bed-days; row 001 is the sum of 002-004 */
      R = 2;
      WHILE (R <= 4) DO
      BEGIN
        INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
          VALUES (102, :LPU, 'год', :Y, '00' || :R, 0, :S + 1 - :R / 2,
                  ROUND(:F * (12 - :R)), ROUND(:F * (12 - :R) * 21), ROUND(:F * (12 - :R) * 290));
        R = R + 1;
      END
      INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
        SELECT 102, LPU, PERIOD, GOD, '001', 0, SUM(N1), SUM(N2), SUM(N3), SUM(N4) FROM SVOD
        WHERE NTBL = 102 AND LPU = :LPU AND PERIOD = 'год' AND GOD = :Y AND "ROW" <> '001'
        GROUP BY LPU, PERIOD, GOD;

      /* 105: the profile rows, then row 101 as their sum (of 002-008) */
      R = 0;
      FOR SELECT ROWCODE FROM (
            SELECT '002' ROWCODE FROM RDB$DATABASE UNION ALL SELECT '003' FROM RDB$DATABASE UNION ALL
            SELECT '004' FROM RDB$DATABASE UNION ALL SELECT '005' FROM RDB$DATABASE UNION ALL
            SELECT '006' FROM RDB$DATABASE UNION ALL SELECT '007' FROM RDB$DATABASE UNION ALL
            SELECT '008' FROM RDB$DATABASE UNION ALL SELECT '017' FROM RDB$DATABASE UNION ALL
            SELECT '171' FROM RDB$DATABASE UNION ALL SELECT '029' FROM RDB$DATABASE UNION ALL
            SELECT '291' FROM RDB$DATABASE UNION ALL SELECT '092' FROM RDB$DATABASE UNION ALL
            SELECT '093' FROM RDB$DATABASE UNION ALL SELECT '096' FROM RDB$DATABASE)
          INTO :ROWCODE
      DO
      BEGIN
        R = R + 1;
        INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7, N8, N9, N10,
                          N11, N12, N13, N14, N16, N17, N18, N19)
          VALUES (105, :LPU, 'год', :Y, :ROWCODE, 0,
                  ROUND(:F * (8 + MOD(:R * 7, 11))),
                  IIF(:LPU = '010300', NULL, ROUND(:F * MOD(:R * 3, 5))),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 0.97e0),
                  ROUND(:F * MOD(:R * 3, 5) * 0.95e0),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 31),
                  ROUND(:F * MOD(:R * 3, 5) * 30),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 9),
                  ROUND(:F * MOD(:R, 4) * 3),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 30),
                  ROUND(:F * MOD(:R * 3, 5) * 29),
                  ROUND(:F * MOD(:R, 3) * 2),
                  ROUND(:F * MOD(:R, 5) * 0.4e0),
                  ROUND(:F * MOD(:R, 2) * 0.1e0),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 305),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 280),
                  ROUND(:F * (8 + MOD(:R * 7, 11)) * 95),
                  ROUND(:F * MOD(:R, 4) * 12),
                  MOD(:R + :S, 3));
      END
      INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7, N8, N9, N10,
                        N11, N12, N13, N14, N16, N17, N18, N19)
        SELECT 105, LPU, PERIOD, GOD, '101', 0, SUM(N1), SUM(N2), SUM(N3), SUM(N4), SUM(N5), SUM(N6), SUM(N7),
               SUM(N8), SUM(N9), SUM(N10), SUM(N11), SUM(N12), SUM(N13), SUM(N14), SUM(N16), SUM(N17),
               SUM(N18), SUM(N19)
        FROM SVOD
        WHERE NTBL = 105 AND LPU = :LPU AND PERIOD = 'год' AND GOD = :Y
          AND "ROW" IN ('002', '003', '004', '005', '006', '007', '008')
        GROUP BY LPU, PERIOD, GOD;
      INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N15)
        VALUES (105, :LPU, 'год', :Y, '001', 0, ROUND(:F * 2));
      Y = Y + 1;
    END
  END
END^

SET TERM ; ^

/* The region: the sums of its districts. */
INSERT INTO SVOD (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7, N8, N9, N10,
                  N11, N12, N13, N14, N15, N16, N17, N18, N19)
  SELECT NTBL, '170598', PERIOD, GOD, "ROW", 0, SUM(N1), SUM(N2), SUM(N3), SUM(N4), SUM(N5), SUM(N6), SUM(N7),
         SUM(N8), SUM(N9), SUM(N10), SUM(N11), SUM(N12), SUM(N13), SUM(N14), SUM(N15), SUM(N16), SUM(N17),
         SUM(N18), SUM(N19)
  FROM SVOD
  WHERE NTBL IN (102, 105) AND PERIOD = 'год' AND LPU IN ('010100', '010200', '010300', '010400')
  GROUP BY NTBL, PERIOD, GOD, "ROW";

COMMIT;
