# Brantly: a report of the invoices written above, as text and as a Windows-1252 file
db="$work/host.db"
template="$here/tools/demo/templates/invoices.htm"
step Brantly.Main GetHTML2 "$db" "SELECT * FROM tvInvoices WHERE ClientID Is Not Null ORDER BY ClientID, InvoiceID" "$template" "$work/invoices.html"
step Brantly.Main GenerateReport "@db:$db" "SELECT * FROM tvInvoices WHERE ClientID Is Not Null ORDER BY ClientID, InvoiceID" "$template" "$work/invoices.html"
echo "written: $work/invoices.html ($(wc -c < "$work/invoices.html") bytes)"
