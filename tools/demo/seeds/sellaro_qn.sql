-- Sellaro on the newer layout (QN): a host database of its own with the issuer under three
-- business entities (CFD entity N stamps through PAC N, as in the older layout), each with its
-- seal and signature files, and one invoice of each to stamp; plus an invoice stamped before
-- whose cancellation failed, for the error display. The run fills in the @...@ values.

INSERT INTO engParameter ("Key", "Value") VALUES ('CFDDocumentsPath', '@DOCUMENTS@');

INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CFDBusinessEntityID, CFDCertified, CFDKey, CFDPassword,
                               FIELArchivoCER, FIELArchivoKEY, FIELCertificatePassword, Email)
SELECT 70 + entity, 'Empresa Demo SA de CV', entity, '@CSD_CER@', '@CSD_KEY@', '@PASSWORD@', '@FIEL_CER@',
       '@FIEL_KEY@', '@PASSWORD@', 'facturas@empresa-demo.example'
FROM (SELECT 1 AS entity UNION ALL SELECT 2 UNION ALL SELECT 3);

INSERT INTO vwCFDDatosEmisor (BusinessEntityID, noCertificado, RFCEmisor, RazonSocialEmisor,
                              EmisorDomicilioFiscalCalle, EmisorDomicilioFiscalNumeroExterior,
                              EmisorDomicilioFiscalColonia, EmisorDomicilioFiscalMunicipio,
                              EmisorDomicilioFiscalEstado, EmisorDomicilioFiscalPais,
                              EmisorDomicilioFiscalCodigoPostal, EmisorRegimenFiscal)
SELECT BusinessEntityID, '@CSD_NUMBER@', 'AAA010101AAA', 'Empresa Demo SA de CV', 'Av. Reforma', '100', 'Centro',
       'Cuauhtemoc', 'Ciudad de Mexico', 'Mexico', '06000', 'Regimen General de Ley Personas Morales'
FROM orgBusinessEntity;

-- Invoice Q-17, stamped before: its cancellation was refused.
INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, Folio, DateDocument, CFDStatusID,
                         CFDStatusCancelledID, CFDStatusCancelError) VALUES
    (501, 21, 72, 'Q', '17', '2026-12-01 00:00:00', 3, -1, 'El plazo para cancelar el comprobante ya vencio');

-- Invoices 601 to 603, one of each entity, to be stamped and numbered.
INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, Folio, DateDocument)
SELECT 600 + entity, 21, 70 + entity, 'Q', NULL, '@NOW@' FROM (SELECT 1 AS entity UNION ALL SELECT 2 UNION ALL SELECT 3);

INSERT INTO docDocumentCFDData (DocumentID, TotalesMoneda, TotalesTipoDeCambioVenta, TotalesSubTotal, TotalesTotal,
                                TotalesTotalEnLetra, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor,
                                NombreReceptor, ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior,
                                ReceptorDomicilioFiscalColonia, ReceptorDomicilioFiscalMunicipio,
                                ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais,
                                ReceptorDomicilioFiscalCodigoPostal, MetodoDePago)
SELECT DocumentID, 'MXN', 1, 1250, 1450, '(MIL CUATROCIENTOS CINCUENTA PESOS 00/100 M.N.)', 'Ciudad de Mexico', 'ingreso',
       'BBB020202BB2', 'Comercializadora del Bajio SA de CV', 'Blvd. Adolfo Lopez Mateos', '2401', 'Jardines del Moral',
       'Leon', 'Guanajuato', 'Mexico', '37160', 'Transferencia'
FROM docDocument WHERE DocumentID BETWEEN 601 AND 603;

INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Code, Description, UnitPrice, Amount, VATPerc)
SELECT DocumentID, 1, 5, 'PIEZA', 'CAL-01', 'Calculadora cientifica', 250, 1250, 16
FROM docDocument WHERE DocumentID BETWEEN 601 AND 603;
