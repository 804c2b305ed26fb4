-- Sellaro on the older layout (ZVK9): a host database of its own with the issuer under three
-- accounts (entity N stamps through PAC N: 1 MySuite full service, 2 Solución Factible, 3
-- MySuite stamp-only), its seal and signature files, the print template of invoices, a client
-- and one invoice per account, plus a second one of account 2 to be cancelled. The run fills in
-- the @...@ values: the files made for this run, the CFD documents folder and the date of the
-- invoices (now).

INSERT INTO engParameters ("Key", "Value") VALUES
    ('CFDDocumentsPath', '@DOCUMENTS@'),
    ('CFDArchivoCER', '@CSD_CER@'),
    ('CFDArchivoKEY', '@CSD_KEY@'),
    ('CFDCertificatePassword', '@PASSWORD@'),
    ('FIELArchivoCER', '@FIEL_CER@'),
    ('FIELArchivoKEY', '@FIEL_KEY@'),
    ('FIELCertificatePassword', '@PASSWORD@');

INSERT INTO vwCFDDatosEmisor (BusinessEntityID, noCertificado, RFCEmisor, RazonSocialEmisor,
                              EmisorDomicilioFiscalCalle, EmisorDomicilioFiscalNumeroExterior,
                              EmisorDomicilioFiscalColonia, EmisorDomicilioFiscalMunicipio,
                              EmisorDomicilioFiscalEstado, EmisorDomicilioFiscalPais,
                              EmisorDomicilioFiscalCodigoPostal, EmisorRegimenFiscal)
SELECT entity, '@CSD_NUMBER@', 'AAA010101AAA', 'Empresa Demo SA de CV', 'Av. Reforma', '100', 'Centro',
       'Cuauhtemoc', 'Ciudad de Mexico', 'Mexico', '06000', 'Regimen General de Ley Personas Morales'
FROM (SELECT 1 AS entity UNION ALL SELECT 2 UNION ALL SELECT 3);

INSERT INTO engProformatTemplates (TemplateID, TemplateName, FileName, DocumentFormat, DocumentType) VALUES
    (1, 'Factura CFDI', 'Factura.htm', 1, 3);

INSERT INTO tvClients (ClientID, Name, VAT, Email) VALUES
    (8700, 'Comercializadora del Bajio SA de CV', 'BBB020202BB2', 'compras@bajio.example');

INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, "Date Invoice", Currency, Rate,
                        "Sub Total", VAT, Total, "Total letter")
SELECT id, NULL, 'A', 8700, '@NOW@', 'MXN', 1, 2500, 400, 2900, '(DOS MIL NOVECIENTOS PESOS 00/100 M.N.)'
FROM (SELECT 8701 AS id UNION ALL SELECT 8702 UNION ALL SELECT 8703 UNION ALL SELECT 8704);

INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, Unit, "Price Unit", Total, VATPerc, Description, "Key")
SELECT InvoiceID, 1, 2, 'PIEZA', 750, 1500, 16, 'Silla ejecutiva', 'SIL-01' FROM tvInvoices WHERE InvoiceID BETWEEN 8701 AND 8704
UNION ALL
SELECT InvoiceID, 2, 1, 'PIEZA', 1000, 1000, 16, 'Escritorio', 'ESC-01' FROM tvInvoices WHERE InvoiceID BETWEEN 8701 AND 8704;

INSERT INTO tvCFDDocumentData (DocumentTable, DocumentID, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor,
                               NombreReceptor, ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior,
                               ReceptorDomicilioFiscalColonia, ReceptorDomicilioFiscalMunicipio,
                               ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais,
                               ReceptorDomicilioFiscalCodigoPostal, MetodoDePago, FormOfPaymentPartialities)
SELECT 'tvInvoices', InvoiceID, 'Ciudad de Mexico', 'ingreso', 'BBB020202BB2', 'Comercializadora del Bajio SA de CV',
       'Blvd. Adolfo Lopez Mateos', '2401', 'Jardines del Moral', 'Leon', 'Guanajuato', 'Mexico', '37160',
       'Transferencia', 0
FROM tvInvoices WHERE InvoiceID BETWEEN 8701 AND 8704;
