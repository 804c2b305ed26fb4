# Sellaro: the CFDI entry class, its request checks and error display, in both host layouts
db="$work/host.db"
sellaro="$work/sellaro"
mkdir -p "$sellaro"

# The maker's CFDI account service, played by a stand-in on 127.0.0.1; entity 7 is the demo's.
cat > "$sellaro/accounts.txt" <<'ANSWERS'
# BusinessEntityID, then the answer: key=value pairs, each closed by "|"
7 PAC=1|Requestor=00000000-0000-0000-0000-000000000007|User=demo|RFC=AAA010101AAA|TestMode=False|CFDI=True|CFDMailProcessError=errores@example.com|MinTVVersion=2.5.0|
ANSWERS
rm -f "$sellaro/port" "$sellaro/requests.log"
"$build/bin/account_service" --answers "$sellaro/accounts.txt" --port-file "$sellaro/port" \
    --log "$sellaro/requests.log" >/dev/null &
account_service_pid=$!
for _ in $(seq 1 100); do [ -s "$sellaro/port" ] && break; sleep 0.05; done
# Every outside address of the component comes from its configuration file: here, the stand-in.
cat > "$sellaro/Sellaro.conf" <<CONF
AccountServiceAddress=http://127.0.0.1:$(cat "$sellaro/port")
AccountServiceFallbackAddress=http://127.0.0.1:$(cat "$sellaro/port")
CONF
# The component's folder (its CFD subfolder) is the demo's; a file to open is only named.
sellaro_step() { ADDIN_CONFIG_DIR="$sellaro" SELLARO_DATA_DIR="$sellaro" ADDIN_OPENER=echo step "$@"; }
zvk9=(--db "$db" --set SoftwareZVK=ZVK9 --set SoftwareVersion=TV2.5.9)

# Request checks: no connection; then no selection (the entity comes from the setting
# "BusinessEntityID" of the older layout); a selection that is not a list of numbers.
sellaro_step Sellaro.clsMain Timbrar
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 Sellaro.clsMain Timbrar
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set 'AllIDs=1200) OR (1=1' Sellaro.clsMain ExecuteFunction ProcessCFD
# The stored errors: one document at a time; invoice 1203 failed to stamp, charge note 1301 to
# cancel; invoice 1200 has none.
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set 'AllIDs=1203, 1200' Sellaro.clsMain MostrarError
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set AllIDs=1203 Sellaro.clsMain MostrarError
sellaro_step "${zvk9[@]}" --set DocumentTypeID=7 --set AllIDs=1301 Sellaro.clsMain ExecuteFunction ShowCFDErrorMessage
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set AllIDs=1200 Sellaro.clsMain MostrarError
# Names of the list that are not operations do nothing.
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set AllIDs=1200 Sellaro.clsMain ExecuteFunction processcfd
# Stamping: the demonstration's invoices carry no CFD data of their own (no issuer view at first,
# no rows of tvCFDDocumentData), so the loader leaves each one out of the run with its message:
# nothing half loaded ever reaches a PAC. Their identifiers still come from the stand-in.
sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set AllIDs=1200 Sellaro.clsMain ExecuteFunction ProcessCFD
if command -v sqlite3 >/dev/null; then
    # The host's issuer view, which the loader reads.
    sqlite3 "$db" "INSERT INTO vwCFDDatosEmisor (BusinessEntityID, noCertificado, RFCEmisor, RazonSocialEmisor,
                       EmisorDomicilioFiscalCalle, EmisorDomicilioFiscalNumeroExterior, EmisorDomicilioFiscalColonia,
                       EmisorDomicilioFiscalMunicipio, EmisorDomicilioFiscalEstado, EmisorDomicilioFiscalPais,
                       EmisorDomicilioFiscalCodigoPostal, EmisorRegimenFiscal)
                   SELECT 7, '00001000000100000800', 'AAA010101AAA', 'Empresa Demo SA de CV', 'Av. Reforma', '100',
                          'Centro', 'Cuauhtemoc', 'CDMX', 'Mexico', '06000', 'General de Ley'
                   WHERE NOT EXISTS (SELECT 1 FROM vwCFDDatosEmisor WHERE BusinessEntityID = 7)"
    sellaro_step "${zvk9[@]}" --set DocumentTypeID=5 --set AllIDs=1201 Sellaro.clsMain ExecuteFunction ProcessCFD
fi

# The newer layout: every kind in docDocument, settings in engParameter.
cat > "$sellaro/qn.sql" <<'SEED'
INSERT INTO engParameter ("Key", "Value") VALUES ('CFDDocumentsPath', '');
INSERT INTO docDocument (DocumentID, ModuleID, FolioPrefix, Folio, DateDocument, CFDStatusID, CFDStatusCancelledID,
                         CFDStatusCancelError) VALUES
    (501, 6, 'Q', '17', '2026-12-01 00:00:00', 3, -1, 'El plazo para cancelar el comprobante ya vencio');
SEED
rm -f "$sellaro/qn.db"
"$addin" new-db --layout QN --seed "$sellaro/qn.sql" "$sellaro/qn.db" >/dev/null
qn=(--db "$sellaro/qn.db" --set SoftwareZVK=QN --set CFDIBusinessEntityID=7 --set SoftwareVersion=QN3.1.0)
sellaro_step "${qn[@]}" --set DocumentTypeID=5 --set AllIDs=501 Sellaro.clsMain MostrarError
# The manifest operations: registration needs the layout; the request needs only the RFC and
# stops where the Solución Factible client is not part of the build yet.
sellaro_step --db "$sellaro/qn.db" --set RFC=AAA010101AAA Sellaro.clsMain SFEnviarManifiesto
sellaro_step --db "$sellaro/qn.db" --set RFC=AAA010101AAA Sellaro.clsMain SFGenerarManifiesto \
    "Empresa Demo SA de CV" AAA010101AAA "Av. Reforma" 100 Centro 06000 Cuauhtemoc CDMX Mexico demo@example.com

kill "$account_service_pid" 2>/dev/null && wait "$account_service_pid" 2>/dev/null
printf '\nRequests received by the account service stand-in:\n'
if [ -s "$sellaro/requests.log" ]; then cat "$sellaro/requests.log"; else echo "(none)"; fi
