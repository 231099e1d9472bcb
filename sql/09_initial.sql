/*
  Content every new database holds: the reporting periods and the
  structure version.

  The periods are listed in the order the windows rely on (POS):
  quarters, first half-year, 1-3 quarters, second half-year, year, months,
  then the consolidation-only cumulative month periods.
*/

INSERT INTO PERIOD (A, B, POS) VALUES ('I',   'I квартал',         1);
INSERT INTO PERIOD (A, B, POS) VALUES ('II',  'II квартал',        2);
INSERT INTO PERIOD (A, B, POS) VALUES ('III', 'III квартал',       3);
INSERT INTO PERIOD (A, B, POS) VALUES ('IV',  'IV квартал',        4);
INSERT INTO PERIOD (A, B, POS) VALUES ('Iп',  'I полугодие',       5);
INSERT INTO PERIOD (A, B, POS) VALUES ('1-3', '1-3 кварталы',      6);
INSERT INTO PERIOD (A, B, POS) VALUES ('IIп', 'II полугодие',      7);
INSERT INTO PERIOD (A, B, POS) VALUES ('год', 'Весь год',          8);
INSERT INTO PERIOD (A, B, POS) VALUES ('01',  'Январь',            9);
INSERT INTO PERIOD (A, B, POS) VALUES ('02',  'Февраль',          10);
INSERT INTO PERIOD (A, B, POS) VALUES ('03',  'Март',             11);
INSERT INTO PERIOD (A, B, POS) VALUES ('04',  'Апрель',           12);
INSERT INTO PERIOD (A, B, POS) VALUES ('05',  'Май',              13);
INSERT INTO PERIOD (A, B, POS) VALUES ('06',  'Июнь',             14);
INSERT INTO PERIOD (A, B, POS) VALUES ('07',  'Июль',             15);
INSERT INTO PERIOD (A, B, POS) VALUES ('08',  'Август',           16);
INSERT INTO PERIOD (A, B, POS) VALUES ('09',  'Сентябрь',         17);
INSERT INTO PERIOD (A, B, POS) VALUES ('10',  'Октябрь',          18);
INSERT INTO PERIOD (A, B, POS) VALUES ('11',  'Ноябрь',           19);
INSERT INTO PERIOD (A, B, POS) VALUES ('12',  'Декабрь',          20);
INSERT INTO PERIOD (A, B, POS) VALUES ('102', 'Январь - Февраль', 21);
INSERT INTO PERIOD (A, B, POS) VALUES ('104', 'Январь - Апрель',  22);
INSERT INTO PERIOD (A, B, POS) VALUES ('105', 'Январь - Май',     23);
INSERT INTO PERIOD (A, B, POS) VALUES ('107', 'Январь - Июль',    24);
INSERT INTO PERIOD (A, B, POS) VALUES ('108', 'Январь - Август',  25);
INSERT INTO PERIOD (A, B, POS) VALUES ('110', 'Январь - Октябрь', 26);
INSERT INTO PERIOD (A, B, POS) VALUES ('111', 'Январь - Ноябрь',  27);

INSERT INTO NASTR (AUTOINC, A, B) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 'Version', '3.106');

COMMIT;
