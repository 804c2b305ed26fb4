# Sellaro: invoices of both host layouts stamped through each PAC with the issuer's seal
# certificate of this run, their CFDI, PDF and HTML written and their UUIDs stored; one
# cancelled; the Solución Factible manifest requested and registered.
sellaro="$work/sellaro"
export SELLARO_DATA_DIR="$sellaro"
mkdir -p "$sellaro/CFD" "$sellaro/qn-CFD"
# The component's folder: its CFDI templates, original-string stylesheet and print template.
cp "$build/lib/XMLMySuite.Standard.xml" "$build/lib/XMLSAT.Standard.xml" "$build/lib/cadenaoriginal_3_2.xslt" "$sellaro/"
cp "$here/tools/demo/templates/cfdi_invoice.htm" "$sellaro/Factura.htm"
pac_names=("" "MySuite full service (PAC 1)" "Solución Factible (PAC 2)" "MySuite stamp-only (PAC 3)")

section "Sellaro: the services of this run"
# The maker's account service knows three accounts of the issuer: account N stamps through PAC N.
full_requestor=$(cat /proc/sys/kernel/random/uuid)
stamp_only_requestor=$(cat /proc/sys/kernel/random/uuid)
for pac in 1 2 3; do
    printf '%s PAC=%s|Requestor=%s|User=demo|RFC=%s|TestMode=False|CFDI=True|CFDMailProcessError=errores@empresa-demo.example|MinTVVersion=2.5.0|\n' \
        "$pac" "$pac" "$full_requestor" "$issuer_rfc"
done >"$services/accounts.txt"
start_standin accounts account_service --answers "$services/accounts.txt"
start_standin maker maker_services
start_standin sf pac_service --pac sf
# MySuite's full service seals with the issuer's certificate it keeps.
start_standin mysuite pac_service --pac mysuite --seal-certificate "$credentials/csd.cer" \
    --seal-key "$credentials/csd-clear.pem" --seal-stylesheet "$sellaro/cadenaoriginal_3_2.xslt"
cat >"$ADDIN_CONFIG_DIR/Sellaro.conf" <<CONF
AccountServiceAddress=$(address_of accounts)
AccountServiceFallbackAddress=$(address_of accounts)
InvoicingServiceAddress=$(address_of maker)
ToolsServiceAddress=$(address_of maker)
SFProductionAddress=$(address_of sf)/prod
SFTestAddress=$(address_of sf)/test
SFNamespaceDomain=standin.example
SFProductionUser=empresa-demo
SFProductionPassword=$(openssl rand -hex 12)
SFTestUser=empresa-demo-pruebas
SFTestPassword=$(openssl rand -hex 12)
MySuiteProductionAddress=$(address_of mysuite)
MySuiteTestAddress=$(address_of mysuite)
MySuiteNamespaceDomain=mysuite.standin.example
MySuiteProductionRequestor=$full_requestor
MySuiteTestRequestor=$full_requestor
MySuiteStampOnlyRequestor=$stamp_only_requestor
MySuiteStampOnlyRFC=$issuer_rfc
DBPasswordShift=1
DBPasswordBlankCode=0
CONF
for name in accounts maker sf mysuite; do printf '%-9s %s\n' "$name" "$(address_of "$name")"; done

# The seeds of this run: its seal files, documents folders and date.
seed() {
    sed -e "s|@DOCUMENTS@|$2/|" -e "s|@CSD_CER@|$credentials/csd.cer|" -e "s|@CSD_KEY@|$credentials/csd.key|" \
        -e "s|@FIEL_CER@|$credentials/fiel.cer|" -e "s|@FIEL_KEY@|$credentials/fiel.key|" \
        -e "s|@PASSWORD@|$(scrambled_password "$csd_password")|" -e "s|@CSD_NUMBER@|$csd_number|" \
        -e "s|@NOW@|$(date '+%Y-%m-%d %H:%M:%S')|" "$here/tools/demo/seeds/$1"
}
db="$sellaro/zvk9.db"
seed sellaro_zvk9.sql "$sellaro/CFD" >"$sellaro/zvk9.sql"
"$build/bin/addin" new-db --layout ZVK9 --seed "$sellaro/zvk9.sql" "$db" >/dev/null
seed sellaro_qn.sql "$sellaro/qn-CFD" >"$sellaro/qn.sql"
"$build/bin/addin" new-db --layout QN --seed "$sellaro/qn.sql" "$sellaro/qn.db" >/dev/null
zvk9=(--db "$db" --set SoftwareZVK=ZVK9 --set SoftwareVersion=TV2.5.9 --set DocumentTypeID=5)
qn=(--db "$sellaro/qn.db" --set SoftwareZVK=QN --set SoftwareVersion=QN3.1.0 --set DocumentTypeID=5)

section "Sellaro: the older layout (ZVK9, sellaro/zvk9.db)"
for pac in 1 2 3; do
    job "Invoice 870$pac stamped through ${pac_names[$pac]}" \
        "${zvk9[@]}" --set CFDIBusinessEntityID=$pac --set AllIDs=870$pac Sellaro.clsMain Timbrar
    verify_stamped "invoice 870$pac (ZVK9) through ${pac_names[$pac]}" \
        "$(sqlite3 "$db" "SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 870$pac")" "$sellaro/CFD"
done
job "Invoice 8704 stamped through ${pac_names[2]}, to be cancelled" \
    "${zvk9[@]}" --set CFDIBusinessEntityID=2 --set AllIDs=8704 Sellaro.clsMain Timbrar
job "Invoice 8704 cancelled" "${zvk9[@]}" --set CFDIBusinessEntityID=2 --set AllIDs=8704 Sellaro.clsMain CancelarYTimbrar
check "invoice 8704 is cancelled (CFDStatusCancelledID 3)" \
    test "$(sqlite3 "$db" "SELECT CFDStatusCancelledID FROM tvInvoices WHERE InvoiceID = 8704")" = 3
summary_add "Sellaro: invoice 8704 (ZVK9) cancelled" \
    "UUID $(sqlite3 "$db" "SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 8704") through ${pac_names[2]}"
refusal "a selection that is not a list of numbers" \
    "${zvk9[@]}" --set CFDIBusinessEntityID=2 --set 'AllIDs=8701) OR (1=1' Sellaro.clsMain Timbrar

section "Sellaro: the newer layout (QN, sellaro/qn.db)"
echo "(In this layout the component makes no printed form of its own: the host prints it. MySuite's full service"
echo " sends its PDF and page; for the other PACs the CFDI alone is written, and the PDF conversion says the form"
echo " is missing.)"
for pac in 1 2 3; do
    job "Invoice 60$pac stamped through ${pac_names[$pac]}" \
        "${qn[@]}" --set CFDIBusinessEntityID=$pac --set AllIDs=60$pac Sellaro.clsMain Timbrar
    kinds=""
    [ "$pac" != 1 ] || kinds="PDF HTML"
    verify_stamped "invoice 60$pac (QN) through ${pac_names[$pac]}" \
        "$(sqlite3 "$sellaro/qn.db" "SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID = 60$pac")" \
        "$sellaro/qn-CFD" "$kinds"
done
job "The stored error of invoice Q-17 (its cancellation was refused) in its window" \
    "${qn[@]}" --set CFDIBusinessEntityID=2 --set AllIDs=501 Sellaro.clsMain MostrarError

section "Sellaro: the Solución Factible manifest"
job "The manifest of the issuer requested" \
    --db "$sellaro/qn.db" --set RFC="$issuer_rfc" --set CFDIBusinessEntityID=2 Sellaro.clsMain SFGenerarManifiesto \
    "Empresa Demo SA de CV" "$issuer_rfc" "Av. Reforma" 100 Centro 06000 Cuauhtemoc "Ciudad de Mexico" Mexico \
    facturas@empresa-demo.example
check "the manifest was written (sellaro/Manifiesto_$issuer_rfc.pdf)" test -s "$sellaro/Manifiesto_$issuer_rfc.pdf"
job "The manifest signed with the issuer's FIEL and registered" \
    --db "$sellaro/qn.db" --set SoftwareZVK=QN --set RFC="$issuer_rfc" --set CFDIBusinessEntityID=2 \
    Sellaro.clsMain SFEnviarManifiesto
check "the service registered the signature" grep -q '^True$' <<<"$job_out"
summary_add "Sellaro: manifest requested and registered" "sellaro/Manifiesto_$issuer_rfc.pdf; requests: $(awk '{print $1}' \
    "$services/sf.log" | grep -i manifiesto | tr '\n' ' ')"
