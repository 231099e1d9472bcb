/*
  Demo report forms (templates Xlss/1 and Xlss/4 of the program folder) of
  the quarterly theme "010": the visits and beds of four institutions, and
  the list form 4 whose profiles without beds disappear.
*/
INSERT INTO TBLEXCEL (A, B, TBLNAME, RANGBEG, RANGEND)
  VALUES (1, 'Посещения и коечный фонд учреждений (из исходной таблицы)', '010', '1|1', '20|10');
INSERT INTO TBLEXCEL (A, B, TBLNAME, RANGBEG, RANGEND)
  VALUES (4, 'Коечный фонд по профилям: Сосновская участковая больница (перечень)', '010', NULL, NULL);

COMMIT;
