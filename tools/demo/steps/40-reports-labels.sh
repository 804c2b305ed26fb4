# Brantly and Tivoran: a report grouped by client with its sums, and a sheet of labels, both
# printed to the demo's print queue.
db="$work/host.db"

section "Brantly: a grouped report, written and printed"
report_sql="SELECT * FROM tvInvoices WHERE ClientID Is Not Null ORDER BY ClientID, InvoiceID"
job "The invoices by client with each client's total, written as a Windows-1252 file" \
    Brantly.Main GenerateReport "@db:$db" "$report_sql" "$here/tools/demo/templates/invoices.htm" "$work/invoices.html"
job "The report printed on the queue Oficina" \
    --set objPrinterName=Oficina Brantly.Main PrintReport "$work/invoices.html"
print_jobs "the invoices report (Brantly)"
summary_add "Brantly: grouped report" "invoices.html ($(wc -c <"$work/invoices.html") bytes)"

section "Tivoran: a sheet of labels printed"
job "Two labels for each line of client order 5001, printed on the queue Oficina" \
    Tivoran.clsMain PrintBarCode2 "$here/tests/fixtures/labels/demo_label.txt" 2 "$db" \
    "SELECT [Key], Description, [Price Unit], Quantity FROM tvClientOrdersItems WHERE OrderID = 5001 ORDER BY LineNbr" \
    Oficina
print_jobs "the labels of order 5001 (Tivoran)"
refusal "a label template that does not exist" \
    Tivoran.clsMain PrintBarCode "$work/missing-label.txt" 1 "@db:$db" "tvClientOrdersItems" Oficina
