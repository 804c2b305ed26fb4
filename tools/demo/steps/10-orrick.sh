# Orrick: its entry class and shared helpers, and orders, delivery notes and payments turned
# into invoices.
db="$work/host.db"
export ORRICK_DATA_DIR="$work/orrick"
mkdir -p "$ORRICK_DATA_DIR"

section "Orrick: entry class and shared helpers"
job "The number after FAC-0041 in the mask FAC-NNNN" Orrick.clsMain GetFormatedNumber "FAC-NNNN" "FAC-0041" 42
job "The due date of an invoice of 15/01/2026 under payment term 102" \
    --db "$db" Orrick.clsMain GetDatePaiement2008 "15/01/2026" 102
job "An RFC checked (True)" Orrick.clsMain ValidRFC "AAA010101AAA"
job "An RFC too short (False)" Orrick.clsMain ValidRFC "AAA01010"
job "The validated flag of invoices 12 and 15 switched" \
    --db "$db" --set ModuleID=6 --set 'AllIDs=12, 15' Orrick.clsMain ExecuteFunction Validate
refusal "a list whose table and key are not known" \
    --db "$db" --set ModuleID=99 --set 'AllIDs=12' Orrick.clsMain ExecuteFunction Validate

section "Orrick: orders, delivery notes and payments into invoices"
converted=()
convert() {
    job "$@"
    converted+=($(sed -n 's/^OpenDocument \(Invoice\|SupplierInvoice\) /\1 /p' <<<"$job_out" | tr ' ' '#'))
}
convert "Client orders 5001 to 5003: one invoice per client" \
    --db "$db" --set ModuleID=201 --set 'AllIDs=5001, 5002, 5003' Orrick.clsMain ExecuteFunction ConvertClOrdersToInvoice
convert "Delivery notes 7001 to 7004" \
    --db "$db" --set ModuleID=202 --set 'AllIDs=7001, 7002, 7003, 7004' Orrick.clsMain ExecuteFunction ConvertClDeliveriesToInvoice
refusal "delivery note 7001 is invoiced already" \
    --db "$db" --set ModuleID=202 --set 'AllIDs=7001' Orrick.clsMain ExecuteFunction ConvertClDeliveriesToInvoice
convert "Supplier delivery notes 9001 and 9002: one supplier invoice" \
    --db "$db" --set ModuleID=203 --set 'AllIDs=9001, 9002' Orrick.clsMain ExecuteFunction ConvertSupDeliveriesToInvoice
convert "Received payments 9101 and 9102: one invoice each" \
    --db "$db" --set ModuleID=204 --set 'AllIDs=9101, 9102' Orrick.clsMain ExecuteFunction ConvertClPaymentsToInvoice
summary_add "Orrick: conversions into invoices" "$(printf '%s, ' "${converted[@]}" | tr '#' ' ')in host.db"
