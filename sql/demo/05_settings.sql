/*
  Settings of a fresh demo installation. The default territory is an
  institution with figures in every demo table, so that every table opens
  with data. The region total (170598) and the federation (019988) are the
  defaults of KodZelmObl and KodRF and need no rows.
*/

INSERT INTO NASTR (AUTOINC, A, B) VALUES (GEN_ID(GEN_COLUMNS_ID, 1), 'LPUDefa', '170201');

COMMIT;
