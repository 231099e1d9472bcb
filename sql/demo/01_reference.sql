/*
  Demo reference books: the territories of Зелмская область, lookup groups,
  positions and specialities.

  Territory codes. C is four characters, its first two the district number
  (RAION). A is two characters followed by C:
    17 + C   institutions (170101, 170201, ...);
    01 + C   district consolidation units (010100 .. 010400), the prefix the
             consolidation uses for the district lines of the region total;
    170598   the region total (setting KodZelmObl defaults to this code);
    019988   the federation (setting KodRF), made of the region.
  A3 of a consolidation unit concatenates the C codes of its members.
*/

INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170598', '0598', 'Зелмская область', 'Зелмская область (все территории и учреждения)', '0100020003000400', '05', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('019988', '9988', 'Российская Федерация', 'Российская Федерация', '0598', '99', NULL);

INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('010100', '0100', 'г. Зелмск', 'Городской округ Зелмск (учреждения областного и городского подчинения)', '01010102010301040105', '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('010200', '0200', 'Березовский район', 'Березовский муниципальный район', '020102020203', '02', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('010300', '0300', 'Озерский район', 'Озерский муниципальный район', '03010302', '03', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('010400', '0400', 'Краснопольский район', 'Краснопольский муниципальный район', '04010402', '04', NULL);

INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170101', '0101', 'Областная клиническая больница', 'ГБУЗ «Зелмская областная клиническая больница»', NULL, '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170102', '0102', 'Городская больница № 1', 'ГБУЗ «Городская больница № 1 г. Зелмска»', NULL, '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170103', '0103', 'Городская поликлиника № 2', 'ГБУЗ «Городская поликлиника № 2 г. Зелмска»', NULL, '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170104', '0104', 'Противотуберкулезный диспансер', 'ГБУЗ «Зелмский областной противотуберкулезный диспансер»', NULL, '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170105', '0105', 'Областная детская больница', 'ГБУЗ «Зелмская областная детская клиническая больница»', NULL, '01', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170201', '0201', 'Березовская ЦРБ', 'ГБУЗ «Березовская центральная районная больница»', NULL, '02', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170202', '0202', 'Сосновская участковая больница', 'Сосновская участковая больница (филиал ГБУЗ «Березовская ЦРБ»)', NULL, '02', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170203', '0203', 'Березовская стоматологическая поликлиника', 'ГАУЗ «Березовская стоматологическая поликлиника»', NULL, '02', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170301', '0301', 'Озерская ЦРБ', 'ГБУЗ «Озерская центральная районная больница»', NULL, '03', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170302', '0302', 'Луговская врачебная амбулатория', 'Луговская врачебная амбулатория (подразделение ГБУЗ «Озерская ЦРБ»)', NULL, '03', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170401', '0401', 'Краснопольская ЦРБ', 'ГБУЗ «Краснопольская центральная районная больница»', NULL, '04', NULL);
INSERT INTO KODIF (A, C, B, B1, A3, RAION, A2) VALUES ('170402', '0402', 'Заречная участковая больница', 'Заречная участковая больница (филиал ГБУЗ «Краснопольская ЦРБ»)', NULL, '04', NULL);

/* Lookup groups used by the lookup columns of the demo tables. */
INSERT INTO SPRDATE (GR, A, B) VALUES ('personal', '1', 'Врачи');
INSERT INTO SPRDATE (GR, A, B) VALUES ('personal', '2', 'Средний медицинский персонал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('personal', '3', 'Младший медицинский персонал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('personal', '4', 'Фармацевтический персонал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('personal', '5', 'Прочий персонал');

INSERT INTO SPRDATE (GR, A, B) VALUES ('kateg', '1', 'Высшая');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kateg', '2', 'Первая');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kateg', '3', 'Вторая');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kateg', '4', 'Без категории');

INSERT INTO SPRDATE (GR, A, B) VALUES ('YesNo', '1', 'Да');
INSERT INTO SPRDATE (GR, A, B) VALUES ('YesNo', '0', 'Нет');

INSERT INTO SPRDATE (GR, A, B) VALUES ('kvartal', '1', 'I квартал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kvartal', '2', 'II квартал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kvartal', '3', 'III квартал');
INSERT INTO SPRDATE (GR, A, B) VALUES ('kvartal', '4', 'IV квартал');

INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '1', 'Январь');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '2', 'Февраль');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '3', 'Март');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '4', 'Апрель');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '5', 'Май');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '6', 'Июнь');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '7', 'Июль');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '8', 'Август');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '9', 'Сентябрь');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '10', 'Октябрь');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '11', 'Ноябрь');
INSERT INTO SPRDATE (GR, A, B) VALUES ('mes', '12', 'Декабрь');

INSERT INTO SPRDATE (GR, A, B) VALUES ('gorselo', '1', 'Городская местность');
INSERT INTO SPRDATE (GR, A, B) VALUES ('gorselo', '2', 'Сельская местность');

INSERT INTO SPRDATE (GR, A, B) VALUES ('IstFin', '1', 'Средства ОМС');
INSERT INTO SPRDATE (GR, A, B) VALUES ('IstFin', '2', 'Бюджет субъекта РФ');
INSERT INTO SPRDATE (GR, A, B) VALUES ('IstFin', '3', 'Федеральный бюджет');
INSERT INTO SPRDATE (GR, A, B) VALUES ('IstFin', '4', 'Платные медицинские услуги');

/* Positions: PERS is the staff type (group personal), C the row of the
   position in the staff form, ST_ALL and ST_SV the staff and vacant posts
   of the region. */
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('001', '1', 'Главный врач', 'Руководитель медицинской организации', 1, 12.00, 0.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('002', '1', 'Заместитель главного врача по медицинской части', NULL, 2, 10.00, 1.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('003', '1', 'Врач-терапевт', 'В стационаре и консультативных отделениях', 10, 74.50, 9.25);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('004', '1', 'Врач-терапевт участковый', NULL, 11, 96.00, 14.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('005', '1', 'Врач-хирург', NULL, 20, 58.75, 6.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('006', '1', 'Врач-педиатр', NULL, 30, 41.00, 4.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('007', '1', 'Врач-педиатр участковый', NULL, 31, 52.50, 8.75);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('008', '1', 'Врач-акушер-гинеколог', NULL, 40, 38.25, 3.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('009', '1', 'Врач-фтизиатр', NULL, 50, 14.00, 2.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('010', '1', 'Врач-стоматолог', NULL, 60, 33.50, 5.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('011', '1', 'Врач клинической лабораторной диагностики', NULL, 70, 22.00, 3.25);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('012', '1', 'Врач общей практики (семейный врач)', 'Врачебные амбулатории и участковые больницы', 80, 18.00, 4.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('020', '2', 'Главная медицинская сестра', NULL, 100, 12.00, 0.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('021', '2', 'Медицинская сестра палатная (постовая)', NULL, 101, 412.50, 37.75);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('022', '2', 'Медицинская сестра участковая', NULL, 102, 118.00, 11.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('023', '2', 'Фельдшер', 'Включая заведующих ФАП', 110, 64.25, 7.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('024', '2', 'Акушерка', NULL, 120, 57.00, 4.25);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('025', '2', 'Медицинский лабораторный техник', 'Включая фельдшеров-лаборантов', 130, 69.50, 6.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('030', '3', 'Младшая медицинская сестра по уходу за больными', NULL, 200, 188.00, 21.50);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('031', '3', 'Санитар', NULL, 201, 236.75, 30.00);
INSERT INTO DOLGN (A, PERS, B, COMM, C, ST_ALL, ST_SV) VALUES ('040', '4', 'Провизор', NULL, 300, 9.00, 1.00);

/* Specialities (names as written in certificates). */
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('001', 'Организация здравоохранения', 'ОРГ', '310871');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('002', 'Терапия', 'ТЕР', '310849');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('003', 'Хирургия', 'ХИР', '310867');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('004', 'Педиатрия', 'ПЕД', '310819');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('005', 'Акушерство и гинекология', 'АКГ', '310801');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('006', 'Фтизиатрия', 'ФТИЗ', '310851');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('007', 'Стоматология общей практики', 'СТОМ', '310872');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('008', 'Клиническая лабораторная диагностика', 'КЛД', '310805');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('009', 'Общая врачебная практика (семейная медицина)', 'ОВП', '310854');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('010', 'Сестринское дело', 'СД', '340201');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('011', 'Лечебное дело', 'ЛД', '310201');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('012', 'Акушерское дело', 'АД', '310202');
INSERT INTO SPEC (A, B, PROFIL, KOD) VALUES ('013', 'Лабораторная диагностика', 'ЛАБ', '310203');

COMMIT;
