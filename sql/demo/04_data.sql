/*
  Demo figures entered by the institutions (TBL) for 2025 and 2026, and for
  2024 in the yearly Medstat theme so that the inter-year control has a
  previous year. The numbers are produced by small deterministic rules
  (sizes per institution, seasonal factors, shares) so that they satisfy
  the control conditions of 03_conditions.sql, except two deliberate
  violations at the end of this file.

  Quarterly figures are cumulative from the start of the year.
  Totals of multi-row tables (row 001) are the sums of their rows, as the
  autocalc would compute them.
*/

SET TERM ^ ;

/* ----------------------------------------------------------------------
   001: visits, quarterly, one-line. V is the yearly number of visits,
   CH the share of visits made by children. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE K INTEGER;
  DECLARE V INTEGER;
  DECLARE CH DOUBLE PRECISION;
  DECLARE Y INTEGER;
  DECLARE Q INTEGER;
  DECLARE N1 NUMERIC(18,2);
  DECLARE N2 NUMERIC(18,2);
BEGIN
  FOR SELECT LPU, K, V, CH FROM (
        SELECT '170101' LPU,  1 K,  96000 V, 0.05 CH FROM RDB$DATABASE UNION ALL
        SELECT '170102',  2, 142000, 0.04 FROM RDB$DATABASE UNION ALL
        SELECT '170103',  3, 265000, 0.02 FROM RDB$DATABASE UNION ALL
        SELECT '170104',  4,  38000, 0.06 FROM RDB$DATABASE UNION ALL
        SELECT '170105',  5,  74000, 1.00 FROM RDB$DATABASE UNION ALL
        SELECT '170201',  6, 188000, 0.24 FROM RDB$DATABASE UNION ALL
        SELECT '170202',  7,  21000, 0.22 FROM RDB$DATABASE UNION ALL
        SELECT '170203',  8,  46000, 0.31 FROM RDB$DATABASE UNION ALL
        SELECT '170301',  9, 153000, 0.23 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 10,  17500, 0.21 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 11, 121000, 0.25 FROM RDB$DATABASE UNION ALL
        SELECT '170402', 12,  15800, 0.20 FROM RDB$DATABASE)
      INTO :LPU, :K, :V, :CH
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      Q = 1;
      WHILE (Q <= 4) DO
      BEGIN
        N1 = ROUND(V * (1e0 + (Y - 2025) * (MOD(K * 3, 7) - 2) / 100e0)
                     * DECODE(Q, 1, 0.26e0, 2, 0.50e0, 3, 0.73e0, 1e0));
        N2 = ROUND(N1 * (0.60e0 + MOD(K, 5) * 0.03e0));
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5)
          VALUES (1, :LPU, DECODE(:Q, 1, 'I', 2, 'II', 3, 'III', 'IV'), :Y, '001', 0,
                  :N1, :N2, :N1 - :N2,
                  ROUND(:N1 * (0.03e0 + MOD(:K, 4) * 0.01e0)),
                  ROUND(:N1 * :CH));
        Q = Q + 1;
      END
      Y = Y + 1;
    END
  END
END^

/* ----------------------------------------------------------------------
   002 and 003: beds (places) by profile, quarterly, rows 002-006.
   B2..B6 are the beds of the profiles at the end of 2025, LOS the basic
   length of stay, OCC0 the basic occupancy. A profile without beds keeps
   its row empty. */
EXECUTE BLOCK AS
  DECLARE NT INTEGER;
  DECLARE LPU VARCHAR(8);
  DECLARE K INTEGER;
  DECLARE B2 INTEGER;
  DECLARE B3 INTEGER;
  DECLARE B4 INTEGER;
  DECLARE B5 INTEGER;
  DECLARE B6 INTEGER;
  DECLARE LOS INTEGER;
  DECLARE OCC0 DOUBLE PRECISION;
  DECLARE Y INTEGER;
  DECLARE Q INTEGER;
  DECLARE R INTEGER;
  DECLARE BEDS INTEGER;
  DECLARE AVGB NUMERIC(18,2);
  DECLARE DAYS NUMERIC(18,2);
  DECLARE ADM NUMERIC(18,2);
  DECLARE DIED NUMERIC(18,2);
  DECLARE DISCH NUMERIC(18,2);
BEGIN
  FOR SELECT NT, LPU, K, B2, B3, B4, B5, B6, LOS, OCC0 FROM (
        SELECT 2 NT, '170101' LPU,  1 K, 180 B2, 160 B3,   0 B4, 60 B5, 120 B6, 0 LOS, 0.80 OCC0 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170102',  2, 120,  90,   0, 40,  30, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170104',  4,   0,   0,   0,  0,  95, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170105',  5,   0,  30, 150,  0,  20, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170201',  6,  60,  40,  25, 20,  15, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170202',  7,  15,   0,   0,  0,  10, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170301',  9,  55,  35,  20, 15,  10, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 2, '170401', 11,  50,  30,  20, 15,  10, 0, 0.80 FROM RDB$DATABASE UNION ALL
        SELECT 3, '170102',  2,  12,   0,   0,  8,   0, 3, 0.88 FROM RDB$DATABASE UNION ALL
        SELECT 3, '170103',  3,  20,   6,   0,  4,   0, 3, 0.88 FROM RDB$DATABASE UNION ALL
        SELECT 3, '170201',  6,   8,   3,   4,  0,   0, 3, 0.88 FROM RDB$DATABASE UNION ALL
        SELECT 3, '170301',  9,   6,   0,   3,  3,   0, 3, 0.88 FROM RDB$DATABASE UNION ALL
        SELECT 3, '170401', 11,   6,   2,   2,  0,   0, 3, 0.88 FROM RDB$DATABASE)
      INTO :NT, :LPU, :K, :B2, :B3, :B4, :B5, :B6, :LOS, :OCC0
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      Q = 1;
      WHILE (Q <= 4) DO
      BEGIN
        R = 2;
        WHILE (R <= 6) DO
        BEGIN
          BEDS = DECODE(R, 2, B2, 3, B3, 4, B4, 5, B5, B6);
          IF (BEDS > 0 AND Y = 2026) THEN
            BEDS = BEDS - MOD(K + R, 3) * (BEDS / 40);
          IF (BEDS > 0) THEN
          BEGIN
            AVGB = BEDS - 0.3e0 * MOD(K + R, 4);
            DAYS = ROUND(AVGB * DECODE(Q, 1, 90, 2, 181, 3, 273, 365)
                         * (OCC0 + MOD(K * 7 + R * 3 + Q, 10) * 0.01e0));
            ADM = ROUND(DAYS / (LOS + DECODE(R, 2, 9, 3, 8, 4, 7, 5, 5, 11) + MOD(K, 3)));
            DIED = IIF(NT = 3, 0, ROUND(ADM * DECODE(R, 2, 0.025e0, 3, 0.012e0, 4, 0.002e0, 5, 0.0005e0, 0.015e0)));
            DISCH = ADM - DIED - ROUND(ADM * 0.01e0);
            INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7)
              VALUES (:NT, :LPU, DECODE(:Q, 1, 'I', 2, 'II', 3, 'III', 'IV'), :Y, '00' || :R, 0,
                      :BEDS, :AVGB, :ADM, :DISCH, :DIED, :DAYS, :DISCH + :DIED);
          END
          ELSE
            INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA)
              VALUES (:NT, :LPU, DECODE(:Q, 1, 'I', 2, 'II', 3, 'III', 'IV'), :Y, '00' || :R, 0);
          R = R + 1;
        END
        Q = Q + 1;
      END
      Y = Y + 1;
    END
  END
END^

/* ----------------------------------------------------------------------
   010: staff list, half-yearly, one record per employee. A record enters
   every half-year that ends after the date of employment (D2), each with
   its own TIPSVODA. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE FIO VARCHAR(125);
  DECLARE DOL VARCHAR(8);
  DECLARE PERS VARCHAR(6);
  DECLARE KAT VARCHAR(6);
  DECLARE SPEC VARCHAR(125);
  DECLARE BORN DATE;
  DECLARE HIRED DATE;
  DECLARE RATE NUMERIC(18,2);
  DECLARE MAIN NUMERIC(18,2);
  DECLARE Y INTEGER;
  DECLARE H INTEGER;
BEGIN
  FOR SELECT LPU, FIO, DOL, PERS, KAT, SPEC, BORN, HIRED, RATE, MAIN FROM (
        SELECT '170101' LPU, 'Соколов Андрей Викторович' FIO, '001' DOL, '1' PERS, '1' KAT, 'Организация здравоохранения' SPEC, DATE '1968-03-14' BORN, DATE '2011-09-01' HIRED, 1.00 RATE, 1 MAIN FROM RDB$DATABASE UNION ALL
        SELECT '170101', 'Белова Ирина Сергеевна', '003', '1', '1', 'Терапия', DATE '1975-07-22', DATE '2002-08-15', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170101', 'Громов Павел Николаевич', '005', '1', '2', 'Хирургия', DATE '1981-11-05', DATE '2008-10-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170101', 'Кузнецова Ольга Ивановна', '021', '2', '1', NULL, DATE '1979-01-30', DATE '1999-06-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170101', 'Тарасова Наталья Петровна', '021', '2', '3', NULL, DATE '1992-04-18', DATE '2014-03-11', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170101', 'Ефимов Игорь Алексеевич', '011', '1', '4', 'Клиническая лабораторная диагностика', DATE '1993-12-02', DATE '2025-09-15', 0.50, 0 FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Морозов Виктор Степанович', '001', '1', '1', 'Организация здравоохранения', DATE '1964-05-09', DATE '2005-02-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Лебедева Анна Юрьевна', '003', '1', '2', 'Терапия', DATE '1985-09-12', DATE '2010-09-01', 1.25, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Орлов Дмитрий Евгеньевич', '005', '1', '3', 'Хирургия', DATE '1990-02-27', DATE '2016-08-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Никитина Светлана Владимировна', '021', '2', '1', NULL, DATE '1976-10-03', DATE '1996-07-15', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Павлова Екатерина Андреевна', '024', '2', '2', NULL, DATE '1988-06-21', DATE '2009-04-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Волкова Татьяна Михайловна', '001', '1', '1', 'Организация здравоохранения', DATE '1970-08-16', DATE '2012-01-10', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Захаров Алексей Олегович', '004', '1', '4', 'Терапия', DATE '1996-01-08', DATE '2022-08-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Смирнова Юлия Александровна', '004', '1', '2', 'Терапия', DATE '1983-03-25', DATE '2007-09-03', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Федорова Галина Николаевна', '022', '2', '1', NULL, DATE '1972-11-11', DATE '1993-08-20', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Ковалева Марина Игоревна', '022', '2', '4', NULL, DATE '2001-05-30', DATE '2026-02-02', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170104', 'Степанов Николай Ильич', '009', '1', '1', 'Фтизиатрия', DATE '1966-02-19', DATE '1992-09-01', 1.50, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170104', 'Яковлева Людмила Борисовна', '021', '2', '2', NULL, DATE '1974-09-07', DATE '2001-11-12', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170104', 'Ильина Вера Константиновна', '025', '2', '3', NULL, DATE '1989-12-14', DATE '2012-05-14', 0.75, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170105', 'Романова Елена Владимировна', '001', '1', '1', 'Организация здравоохранения', DATE '1969-04-02', DATE '2014-06-16', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170105', 'Васильев Максим Андреевич', '006', '1', '2', 'Педиатрия', DATE '1986-07-19', DATE '2011-08-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170105', 'Зайцева Ксения Дмитриевна', '006', '1', '4', 'Педиатрия', DATE '1997-10-28', DATE '2023-09-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170105', 'Борисова Оксана Викторовна', '021', '2', '1', NULL, DATE '1980-01-15', DATE '2003-02-03', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Кириллов Сергей Павлович', '001', '1', '1', 'Организация здравоохранения', DATE '1971-06-23', DATE '2015-03-02', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Жукова Надежда Ивановна', '004', '1', '2', 'Терапия', DATE '1978-12-09', DATE '2004-08-01', 1.50, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Антонов Роман Сергеевич', '005', '1', '4', 'Хирургия', DATE '1994-03-31', DATE '2021-08-02', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Григорьева Анастасия Олеговна', '007', '1', '3', 'Педиатрия', DATE '1991-08-14', DATE '2017-09-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Макарова Любовь Петровна', '022', '2', '1', NULL, DATE '1975-02-06', DATE '1995-09-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Сорокина Дарья Алексеевна', '021', '2', '4', NULL, DATE '2002-09-17', DATE '2025-08-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Дмитриев Олег Валентинович', '031', '3', NULL, NULL, DATE '1984-05-12', DATE '2019-11-05', 0.50, 0 FROM RDB$DATABASE UNION ALL
        SELECT '170202', 'Титова Раиса Федоровна', '023', '2', '1', NULL, DATE '1967-10-29', DATE '1988-08-15', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170202', 'Крылов Евгений Михайлович', '012', '1', '3', 'Общая врачебная практика (семейная медицина)', DATE '1987-01-04', DATE '2018-02-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170203', 'Белоусов Артем Витальевич', '010', '1', '2', 'Стоматология общей практики', DATE '1989-09-09', DATE '2013-10-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170203', 'Полякова Алина Рустамовна', '010', '1', '4', 'Стоматология общей практики', DATE '1998-02-11', DATE '2024-09-02', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170301', 'Комаров Владимир Александрович', '001', '1', '1', 'Организация здравоохранения', DATE '1963-11-30', DATE '2008-04-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170301', 'Новикова Ирина Геннадьевна', '008', '1', '1', 'Акушерство и гинекология', DATE '1977-05-17', DATE '2001-09-01', 1.25, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170301', 'Савельев Константин Юрьевич', '005', '1', '2', 'Хирургия', DATE '1982-08-08', DATE '2009-08-03', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170301', 'Фролова Валентина Ивановна', '021', '2', '2', NULL, DATE '1970-03-03', DATE '1991-06-17', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 'Егорова Нина Александровна', '012', '1', '2', 'Общая врачебная практика (семейная медицина)', DATE '1973-07-26', DATE '2006-03-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 'Алексеева Мария Витальевна', '022', '2', '3', NULL, DATE '1990-11-19', DATE '2015-05-18', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Пономарев Юрий Борисович', '001', '1', '1', 'Организация здравоохранения', DATE '1965-12-12', DATE '2010-01-11', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Лазарева Ольга Николаевна', '003', '1', '2', 'Терапия', DATE '1980-04-04', DATE '2006-08-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Чернов Илья Олегович', '006', '1', '4', 'Педиатрия', DATE '1995-06-06', DATE '2022-08-15', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Медведева Татьяна Сергеевна', '024', '2', '1', NULL, DATE '1976-08-30', DATE '1998-09-01', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Гусев Андрей Петрович', '003', '1', '3', 'Терапия', DATE '1979-02-14', DATE '2016-04-01', 0.50, 0 FROM RDB$DATABASE UNION ALL
        SELECT '170402', 'Шевцова Антонина Павловна', '023', '2', '2', NULL, DATE '1971-04-25', DATE '1994-10-03', 1.00, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170402', 'Киселева Елена Олеговна', '030', '3', NULL, NULL, DATE '1983-09-01', DATE '2012-07-02', 1.00, 1 FROM RDB$DATABASE)
      INTO :LPU, :FIO, :DOL, :PERS, :KAT, :SPEC, :BORN, :HIRED, :RATE, :MAIN
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      H = 1;
      WHILE (H <= 2) DO
      BEGIN
        IF (HIRED <= IIF(H = 1, CAST(Y || '-06-30' AS DATE), CAST(Y || '-12-31' AS DATE))) THEN
          INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, S1, S6, S7, C2, D1, D2, N1, N2)
            VALUES (10, :LPU, IIF(:H = 1, 'Iп', 'IIп'), :Y, '001', GEN_ID(GEN_COLUMNS_ID, 1),
                    :FIO, :DOL, :PERS, :KAT, :SPEC, :BORN, :HIRED, :RATE, :MAIN);
        H = H + 1;
      END
      Y = Y + 1;
    END
  END
END^

SET TERM ; ^

/* 011: posts and persons by position, the sums of the staff list. */
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, S1, N1, N2)
  SELECT 11, LPU, PERIOD, GOD, '001', 0, S1, SUM(N1), SUM(N2)
  FROM TBL WHERE NTBL = 10
  GROUP BY LPU, PERIOD, GOD, S1;

SET TERM ^ ;

/* ----------------------------------------------------------------------
   012: head of the institution and licence, half-yearly. Electronic
   appointments were introduced everywhere in 2026. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE FIO VARCHAR(125);
  DECLARE PHONE VARCHAR(125);
  DECLARE LIC DATE;
  DECLARE EREG VARCHAR(6);
  DECLARE UNITS INTEGER;
  DECLARE BLDG INTEGER;
  DECLARE Y INTEGER;
  DECLARE H INTEGER;
BEGIN
  FOR SELECT LPU, FIO, PHONE, LIC, EREG, UNITS, BLDG FROM (
        SELECT '170101' LPU, 'Соколов Андрей Викторович' FIO, '(8412) 52-31-07' PHONE, DATE '2019-04-11' LIC, '1' EREG, 38 UNITS, 9 BLDG FROM RDB$DATABASE UNION ALL
        SELECT '170102', 'Морозов Виктор Степанович', '(8412) 54-12-90', DATE '2018-10-23', '1', 21, 5 FROM RDB$DATABASE UNION ALL
        SELECT '170103', 'Волкова Татьяна Михайловна', '(8412) 56-70-44', DATE '2020-02-17', '1', 14, 2 FROM RDB$DATABASE UNION ALL
        SELECT '170104', 'Лосев Георгий Аркадьевич', '(8412) 59-03-18', DATE '2017-06-05', '0', 7, 3 FROM RDB$DATABASE UNION ALL
        SELECT '170105', 'Романова Елена Владимировна', '(8412) 52-88-61', DATE '2021-03-29', '1', 19, 6 FROM RDB$DATABASE UNION ALL
        SELECT '170201', 'Кириллов Сергей Павлович', '(84152) 2-14-35', DATE '2018-12-03', '1', 16, 7 FROM RDB$DATABASE UNION ALL
        SELECT '170202', 'Титова Раиса Федоровна', '(84152) 3-41-02', DATE '2018-12-03', '0', 2, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170203', 'Белоусов Артем Витальевич', '(84152) 2-30-77', DATE '2022-08-19', '0', 3, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170301', 'Комаров Владимир Александрович', '(84163) 2-11-50', DATE '2019-09-16', '1', 13, 6 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 'Егорова Нина Александровна', '(84163) 4-25-19', DATE '2019-09-16', '0', 1, 1 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 'Пономарев Юрий Борисович', '(84171) 2-05-63', DATE '2020-11-09', '1', 12, 5 FROM RDB$DATABASE UNION ALL
        SELECT '170402', 'Шевцова Антонина Павловна', '(84171) 5-17-26', DATE '2020-11-09', '0', 2, 2 FROM RDB$DATABASE)
      INTO :LPU, :FIO, :PHONE, :LIC, :EREG, :UNITS, :BLDG
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      H = 1;
      WHILE (H <= 2) DO
      BEGIN
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, C2, D1, S6, N1, N2)
          VALUES (12, :LPU, IIF(:H = 1, 'Iп', 'IIп'), :Y, '001', 0,
                  :FIO, :PHONE, :LIC, IIF(:Y = 2026, '1', :EREG), :UNITS, :BLDG);
        H = H + 1;
      END
      Y = Y + 1;
    END
  END
END^

/* ----------------------------------------------------------------------
   020 and 021: respiratory infections and influenza vaccination, monthly
   (2025 January to December, 2026 January to November).
   B is the number of respiratory infections in a peak month, CS the share
   of children, QV the yearly number of vaccinations. The vaccine stock
   starts the year at 6 % of QV and is carried from month to month. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE K INTEGER;
  DECLARE B INTEGER;
  DECLARE CS DOUBLE PRECISION;
  DECLARE QV INTEGER;
  DECLARE Y INTEGER;
  DECLARE M INTEGER;
  DECLARE P VARCHAR(5);
  DECLARE S DOUBLE PRECISION;
  DECLARE ARI NUMERIC(18,2);
  DECLARE FLU NUMERIC(18,2);
  DECLARE PNEU NUMERIC(18,2);
  DECLARE PHOSP NUMERIC(18,2);
  DECLARE VAC NUMERIC(18,2);
  DECLARE VCH NUMERIC(18,2);
  DECLARE GOT NUMERIC(18,2);
  DECLARE STOCK NUMERIC(18,2);
BEGIN
  FOR SELECT LPU, K, B, CS, QV FROM (
        SELECT '170102' LPU,  2 K, 1450 B, 0.30 CS,  6200 QV FROM RDB$DATABASE UNION ALL
        SELECT '170103',  3, 2900, 0.05, 14500 FROM RDB$DATABASE UNION ALL
        SELECT '170105',  5, 2100, 1.00,  5200 FROM RDB$DATABASE UNION ALL
        SELECT '170201',  6, 1800, 0.48,  7900 FROM RDB$DATABASE UNION ALL
        SELECT '170202',  7,  260, 0.45,   900 FROM RDB$DATABASE UNION ALL
        SELECT '170301',  9, 1500, 0.47,  6400 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 10,  210, 0.44,   780 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 11, 1250, 0.50,  5600 FROM RDB$DATABASE)
      INTO :LPU, :K, :B, :CS, :QV
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      STOCK = ROUND(QV * 0.06e0);
      M = 1;
      WHILE (M <= IIF(Y = 2026, 11, 12)) DO
      BEGIN
        P = IIF(M < 10, '0' || M, '' || M);
        S = DECODE(M, 1, 1.00e0, 2, 0.95e0, 3, 0.70e0, 4, 0.50e0, 5, 0.30e0, 6, 0.18e0,
                      7, 0.15e0, 8, 0.20e0, 9, 0.45e0, 10, 0.65e0, 11, 0.80e0, 0.92e0);

        ARI = ROUND(B * S * (0.95e0 + MOD(K + M + Y, 5) * 0.03e0));
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
          VALUES (20, :LPU, :P, :Y, '002', 0, :ARI, ROUND(:ARI * :CS), ROUND(:ARI * 0.008e0), 0);

        FLU = ROUND(ARI * DECODE(M, 1, 0.05e0, 2, 0.07e0, 3, 0.03e0, 12, 0.02e0, 0e0));
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
          VALUES (20, :LPU, :P, :Y, '003', 0, :FLU, ROUND(:FLU * :CS * 0.9e0), ROUND(:FLU * 0.06e0), 0);

        PNEU = ROUND(B * S * 0.012e0) + MOD(K + M, 3);
        PHOSP = ROUND(PNEU * 0.65e0);
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
          VALUES (20, :LPU, :P, :Y, '004', 0, :PNEU, ROUND(:PNEU * :CS * 0.7e0), :PHOSP,
                  IIF(:M IN (1, 2, 12) AND MOD(:K + :M + :Y, 4) = 0 AND :PHOSP > 0, 1, 0));

        VAC = ROUND(QV * DECODE(M, 1, 0.03e0, 2, 0.02e0, 9, 0.35e0, 10, 0.40e0, 11, 0.15e0, 12, 0.05e0, 0e0)
                       * (0.97e0 + MOD(K + Y, 4) * 0.02e0));
        VCH = ROUND(VAC * IIF(CS >= 1, 1e0, 0.30e0));
        GOT = ROUND(QV * DECODE(M, 8, 0.60e0, 9, 0.32e0, 10, 0.18e0, 0e0));
        STOCK = STOCK + GOT - VAC;
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5)
          VALUES (21, :LPU, :P, :Y, '001', 0, :VAC, :VCH, :GOT, :STOCK,
                  IIF(:VAC > 0, :VCH * 100e0 / :VAC, 0));
        M = M + 1;
      END
      Y = Y + 1;
    END
  END
END^

/* ----------------------------------------------------------------------
   260: laboratory tests by kind, yearly, rows 002-008 of the 2024 set.
   V is the yearly number of tests, IP the inpatient share. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE K INTEGER;
  DECLARE V INTEGER;
  DECLARE IP DOUBLE PRECISION;
  DECLARE Y INTEGER;
  DECLARE R INTEGER;
  DECLARE ALLT NUMERIC(18,2);
  DECLARE INP NUMERIC(18,2);
BEGIN
  FOR SELECT LPU, K, V, IP FROM (
        SELECT '170101' LPU,  1 K, 1450000 V, 0.62 IP FROM RDB$DATABASE UNION ALL
        SELECT '170102',  2,  820000, 0.55 FROM RDB$DATABASE UNION ALL
        SELECT '170104',  4,  160000, 0.70 FROM RDB$DATABASE UNION ALL
        SELECT '170105',  5,  390000, 0.60 FROM RDB$DATABASE UNION ALL
        SELECT '170201',  6,  610000, 0.45 FROM RDB$DATABASE UNION ALL
        SELECT '170301',  9,  480000, 0.43 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 11,  430000, 0.44 FROM RDB$DATABASE)
      INTO :LPU, :K, :V, :IP
  DO
  BEGIN
    Y = 2025;
    WHILE (Y <= 2026) DO
    BEGIN
      R = 2;
      WHILE (R <= 8) DO
      BEGIN
        ALLT = ROUND(V * IIF(Y = 2026, 1.04e0, 1e0)
                       * DECODE(R, 2, 0.22e0, 3, 0.26e0, 4, 0.34e0, 5, 0.05e0, 6, 0.07e0, 7, 0.04e0, 0.02e0)
                       * (0.95e0 + MOD(K * R, 5) * 0.025e0));
        INP = ROUND(ALLT * IP);
        INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4)
          VALUES (260, :LPU, 'год', :Y, '00' || :R, 0, :ALLT, :INP, :ALLT - :INP,
                  ROUND(:ALLT * DECODE(:R, 2, 0.40e0, 3, 0.95e0, 4, 0.90e0, 5, 0.70e0, 6, 0.80e0, 7, 0.10e0, 0.60e0)));
        R = R + 1;
      END
      Y = Y + 1;
    END
  END
END^

/* ----------------------------------------------------------------------
   400: beds of form 030, yearly 2024-2026, rows 002-007 of the 2024 set.
   B2..B7 are the beds at the end of 2025. The end of 2024 had a few more,
   2026 a few less, and each year starts with the beds that the previous
   one ended with. Work of a bed (N6) is bed-days per average bed, as the
   autocalc computes it. */
EXECUTE BLOCK AS
  DECLARE LPU VARCHAR(8);
  DECLARE K INTEGER;
  DECLARE B2 INTEGER;
  DECLARE B3 INTEGER;
  DECLARE B4 INTEGER;
  DECLARE B5 INTEGER;
  DECLARE B6 INTEGER;
  DECLARE B7 INTEGER;
  DECLARE Y INTEGER;
  DECLARE R INTEGER;
  DECLARE BASE INTEGER;
  DECLARE E24 INTEGER;
  DECLARE BEG INTEGER;
  DECLARE FIN INTEGER;
  DECLARE AVGB NUMERIC(18,2);
  DECLARE DAYS NUMERIC(18,2);
  DECLARE ADM NUMERIC(18,2);
  DECLARE DIED NUMERIC(18,2);
BEGIN
  FOR SELECT LPU, K, B2, B3, B4, B5, B6, B7 FROM (
        SELECT '170101' LPU,  1 K, 180 B2, 160 B3,   0 B4, 60 B5, 70 B6, 50 B7 FROM RDB$DATABASE UNION ALL
        SELECT '170102',  2, 120,  90,   0, 40, 30,  0 FROM RDB$DATABASE UNION ALL
        SELECT '170104',  4,   0,   0,   0,  0, 95,  0 FROM RDB$DATABASE UNION ALL
        SELECT '170105',  5,   0,  30, 150,  0, 20,  0 FROM RDB$DATABASE UNION ALL
        SELECT '170201',  6,  60,  40,  25, 20, 15,  0 FROM RDB$DATABASE UNION ALL
        SELECT '170202',  7,  15,   0,   0,  0, 10,  0 FROM RDB$DATABASE UNION ALL
        SELECT '170301',  9,  55,  35,  20, 15,  0, 10 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 11,  50,  30,  20, 15, 10,  0 FROM RDB$DATABASE)
      INTO :LPU, :K, :B2, :B3, :B4, :B5, :B6, :B7
  DO
  BEGIN
    Y = 2024;
    WHILE (Y <= 2026) DO
    BEGIN
      R = 2;
      WHILE (R <= 7) DO
      BEGIN
        BASE = DECODE(R, 2, B2, 3, B3, 4, B4, 5, B5, 6, B6, B7);
        IF (BASE > 0) THEN
        BEGIN
          /* beds at the end of 2024, 2025 and 2026: changes of a few percent */
          E24 = BASE + MOD(K + R, 2) * (1 + BASE / 40);
          FIN = DECODE(Y, 2024, E24, 2025, BASE, BASE - MOD(K + R, 3) * (BASE / 40));
          BEG = DECODE(Y, 2024, E24, 2025, E24, BASE);
          AVGB = FIN - 0.5e0 * MOD(K + R + Y, 3);
          DAYS = ROUND(AVGB * 365 * (0.80e0 + MOD(K * 7 + R * 3 + Y, 12) * 0.01e0));
          ADM = ROUND(DAYS / (DECODE(R, 2, 9, 3, 8, 4, 7, 5, 5, 6, 11, 16) + MOD(K, 3)));
          DIED = ROUND(ADM * DECODE(R, 2, 0.025e0, 3, 0.012e0, 4, 0.002e0, 5, 0.0005e0, 6, 0.015e0, 0.003e0));
          INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7, N8, N9)
            VALUES (400, :LPU, 'год', :Y, '00' || :R, 0,
                    :BEG, 0.5e0 * MOD(:K + :R + :Y, 4), :FIN, :AVGB, :DAYS, :DAYS / :AVGB,
                    :ADM, :ADM - :DIED - ROUND(:ADM * 0.01e0), :DIED);
        END
        ELSE
          INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA)
            VALUES (400, :LPU, 'год', :Y, '00' || :R, 0);
        R = R + 1;
      END
      Y = Y + 1;
    END
  END
END^

SET TERM ; ^

/* Row 001 of the multi-row tables: the sum of the other rows. */
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4, N5, N6, N7, N8, N9)
  SELECT NTBL, LPU, PERIOD, GOD, '001', 0,
         SUM(N1), SUM(N2), SUM(N3), SUM(N4), SUM(N5), SUM(N6), SUM(N7), SUM(N8), SUM(N9)
  FROM TBL
  WHERE NTBL IN (2, 3, 20, 260, 400) AND "ROW" <> '001'
  GROUP BY NTBL, LPU, PERIOD, GOD;

/* Work of a bed is a ratio, not a sum. */
UPDATE TBL SET N6 = N5 / N4
  WHERE NTBL = 400 AND "ROW" = '001' AND N4 > 0;

/* 401: beds at the end of the year and their change against the year
   before (for the first year of data, against nothing), discharged and
   dead patients, all from table 400. */
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3)
  SELECT 401, T.LPU, T.PERIOD, T.GOD, '001', 0,
         T.N3, T.N3 - COALESCE(P.N3, 0), T.N8 + T.N9
  FROM TBL T
  LEFT JOIN TBL P ON P.NTBL = 400 AND P.LPU = T.LPU AND P.PERIOD = T.PERIOD
                 AND P.GOD = T.GOD - 1 AND P."ROW" = '001'
  WHERE T.NTBL = 400 AND T."ROW" = '001';

/* 402: beds (from table 400) and staff of every institution, 2024-2026.
   Doctors grew a little each year, nurses are kept above doctors. */
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3)
  SELECT 402, K.LPU, 'год', Y.GOD, '001', 0,
         COALESCE(T.N3, 0),
         K.DOC - (2026 - Y.GOD) * MOD(K.K, 3),
         K.NUR - (2026 - Y.GOD) * MOD(K.K, 2)
  FROM (
        SELECT '170101' LPU,  1 K, 312 DOC, 655 NUR FROM RDB$DATABASE UNION ALL
        SELECT '170102',  2, 148, 340 FROM RDB$DATABASE UNION ALL
        SELECT '170103',  3,  96, 138 FROM RDB$DATABASE UNION ALL
        SELECT '170104',  4,  41,  88 FROM RDB$DATABASE UNION ALL
        SELECT '170105',  5, 120, 290 FROM RDB$DATABASE UNION ALL
        SELECT '170201',  6,  86, 230 FROM RDB$DATABASE UNION ALL
        SELECT '170202',  7,   4,  11 FROM RDB$DATABASE UNION ALL
        SELECT '170203',  8,  28,  31 FROM RDB$DATABASE UNION ALL
        SELECT '170301',  9,  71, 186 FROM RDB$DATABASE UNION ALL
        SELECT '170302', 10,   2,   5 FROM RDB$DATABASE UNION ALL
        SELECT '170401', 11,  64, 168 FROM RDB$DATABASE UNION ALL
        SELECT '170402', 12,   2,   7 FROM RDB$DATABASE) K
  CROSS JOIN (
        SELECT 2024 GOD FROM RDB$DATABASE UNION ALL
        SELECT 2025 FROM RDB$DATABASE UNION ALL
        SELECT 2026 FROM RDB$DATABASE) Y
  LEFT JOIN TBL T ON T.NTBL = 400 AND T.LPU = K.LPU AND T.GOD = Y.GOD
                 AND T.PERIOD = 'год' AND T."ROW" = '001';

/* Deliberate violations, for the control log to show something:
   a total of table 020 typed wrongly (condition 02000001), and paediatric
   bed-days of table 400 beyond 366 a bed (relative condition 00030005). */
UPDATE TBL SET N1 = N1 + 12
  WHERE NTBL = 20 AND LPU = '170201' AND GOD = 2026 AND PERIOD = '03' AND "ROW" = '001';

UPDATE TBL SET N5 = ROUND(N4 * 380), N6 = ROUND(N4 * 380) / N4
  WHERE NTBL = 400 AND LPU = '170401' AND GOD = 2026 AND PERIOD = 'год' AND "ROW" = '004';
UPDATE TBL SET N5 = (SELECT SUM(R.N5) FROM TBL R
                     WHERE R.NTBL = 400 AND R.LPU = '170401' AND R.GOD = 2026
                       AND R.PERIOD = 'год' AND R."ROW" <> '001')
  WHERE NTBL = 400 AND LPU = '170401' AND GOD = 2026 AND PERIOD = 'год' AND "ROW" = '001';
UPDATE TBL SET N6 = N5 / N4
  WHERE NTBL = 400 AND LPU = '170401' AND GOD = 2026 AND PERIOD = 'год' AND "ROW" = '001';

COMMIT;
