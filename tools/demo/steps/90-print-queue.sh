# The print queue's output: what the printers of the demo's daemon wrote.
section "The print queue"
queue_output=$(printer_output Oficina)
# Printing ends after the jobs are handed over: the daemon may still be writing.
queue_holds() {
    local _
    for _ in $(seq 100); do grep -q "$1" "$queue_output" 2>/dev/null && return 0; sleep 0.1; done
    return 1
}
check "the queue Oficina printed the invoices report" queue_holds "Total cliente 1250"
check "the queue Oficina printed the printed form of invoice A120" queue_holds "Factura A120"
check "the queue Oficina printed the labels" queue_holds "Silla ejecutiva"
lpstat -W all -o Oficina 2>/dev/null | awk '{print "   job " $1 " (" $3 " bytes)"}'
summary_add "Print queue Oficina" "$(lpstat -W all -o Oficina 2>/dev/null | wc -l) jobs, output in ${queue_output#"$work/"}"
