# Orrick: stamped files from the CFD server and the PAC, printed forms, the waiting window, CFD errors and mail
db="$work/host.db"
# The CFD server database of these documents, and the component's own folder: its print
# templates, its printouts and its CFD subfolder.
files_server="$work/cfd-files-server.db"
"$addin" new-db --layout SERVER --seed "$here/tests/fixtures/seed/cfd_files_server.sql" "$files_server" >/dev/null
files_home="$work/orrick"
mkdir -p "$files_home"
cp "$here/tests/fixtures/cfd_files/Factura.htm" "$here/tests/fixtures/cfd_files/CFDFactura.htm" "$files_home/"
# Nothing leaves this machine: files are "opened" by a stand-in that writes their names down,
# the print program is the print recorder, no spooler is reachable, mail drafts stay in a
# folder, and the PAC's address is a port on 127.0.0.1 where nothing listens.
opened_log="$work/opened.log"
files_opener="$work/opener.sh"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$opened_log" > "$files_opener"
chmod +x "$files_opener"
files_step() {
    ADDIN_ORRICK_CFDSERVER1_DATASOURCE="$files_server" ORRICK_DATA_DIR="$files_home" \
    ADDIN_OPENER="$files_opener" ADDIN_BRANTLY_PRINTPROGRAM="$build/bin/print_recorder" \
    PRINT_RECORDER_LOG="$work/printed.log" CUPS_SERVER="$work/no-spooler.sock" ADDIN_MAIL_DISPLAYFOLDER="$work/mail" \
    ADDIN_ORRICK_MYSUITE_NAMESPACE="http://127.0.0.1/schema/ws" ADDIN_ORRICK_MYSUITE_USERNAME="demo" \
    ADDIN_ORRICK_MYSUITE_REQUESTOR="00000000-0000-4000-8000-000000000000" \
    ADDIN_ORRICK_MYSUITE_CFDENDPOINT="http://127.0.0.1:9/mx.com.fact.wsfront/FactWSFront.asmx" \
    step "$@"
}
show_log() {
    printf -- '--- %s ---\n' "$(basename "$1")"
    if [ -e "$1" ]; then sed "s|$work/||g" "$1"; fi
}

# The XML the server keeps for invoice A120, written into the CFD subfolder and opened; the PDF
# of charge note 31 from the credit-note list (the list's table decides it is a charge note).
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1200' Orrick.clsMain CreateCFDXML
files_step --db "$db" --set ModuleID=33 Orrick.clsMain OpenCFDPDF 5 1301
# Refusals: a queued invoice, two at once, a fee receipt the server gave no folio.
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1201' Orrick.clsMain CreateCFDPDFold
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1200, 1204' Orrick.clsMain CreateCFDXML
files_step --db "$db" --set ModuleID=321 Orrick.clsMain OpenCFDPDF 8 1400
show_log "$opened_log"

# From the PAC: invoice A120 is asked for (nobody answers at the PAC's address), A121 is not done.
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1200, 1201' Orrick.clsMain ExecuteFunction CreateCFDPDF

# The stored error of the failed invoice and of the charge note whose cancellation failed.
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1203' Orrick.clsMain ExecuteFunction ShowCFDErrorMessage
files_step --db "$db" --set ModuleID=34 --set 'AllIDs=1301' Orrick.clsMain ExecuteFunction ShowCFDErrorMessage
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1200' Orrick.clsMain ExecuteFunction ShowCFDErrorMessage

# The waiting window (its clock runs without waiting here): A121 stays queued, so ten polls and
# the question, which nobody answers; A122 was handed over and the server has issued it, so the
# first poll pulls it back and the second fills its print template. The print program is started
# only with a spooler; without one the window says that the print service cannot be reached.
files_step --db "$db" Orrick.clsMain OpenCFD 5 1201
files_step --db "$db" Orrick.clsMain OpenCFD 5 1202
printf -- '--- the printout of A122 ---\n'
sed -n 's/<[^>]*>/ /g;/[^ ]/p' "$files_home/CFD/AAA010101AAA_Factura_A122.htm" | head -8
# Its HTML file is there now: the next OpenCFD opens it.
files_step --db "$db" Orrick.clsMain OpenCFD 5 1202
show_log "$opened_log"

# Printed forms: the failed invoice shows its error and becomes the selection; a queued one ends
# silently; the done one gets its stamp values and is filled with its template row, then the
# print fails because no spooler answers (the operation has no trap of its own).
files_step --db "$db" --set ModuleID=99 --set 'AllIDs=12, 15' Orrick.clsMain PrintCFDHTML 5 1203
files_step --db "$db" Orrick.clsMain PrintCFDHTML 5 1201
files_step --db "$db" Orrick.clsMain PrintCFDHTML 5 1200
# CreateCFDHTML refuses a document that is not done, and asks what to do with a done one in a
# dialog nobody answers here: it is closed and nothing happens.
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1201' Orrick.clsMain CreateCFDHTML
files_step --db "$db" --set ModuleID=6 --set 'AllIDs=1204' Orrick.clsMain CreateCFDHTML
if command -v sqlite3 >/dev/null; then
    sqlite3 -header -column "$db" "SELECT InvoiceID, CFDCertificado, CFDAprobacion FROM tvInvoicesCFD WHERE InvoiceID >= 1200"
fi

# Mail prepared for the user: two attachments, an HTML body; the draft goes to the mail folder.
files_step Orrick.clsMain OpenOutlook "compras@esperanza.example" "Factura A120" "<p>Adjuntamos su factura.</p>" \
    "$files_home/CFD/AAA010101AAA_Factura_A120.xml;$files_home/CFD/AAA010101AAA_NotaCargo_31.PDF" True
# An empty path among the attachments: the error box instead of the mail.
files_step Orrick.clsMain OpenOutlook "compras@esperanza.example" "Factura A120" "" "$files_home/CFD/AAA010101AAA_Factura_A120.xml;" False
show_log "$opened_log"
