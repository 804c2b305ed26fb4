# Orrick: rates, an invoice payment booked through its window, bank reports (one printed),
# e-wallet points, bulk prices, the supplier reorder, the central bank's rate and the upload of
# purchase orders to the central catalog.
db="$work/host.db"
reports="$work/operations-templates"
mkdir -p "$reports"

section "Orrick: payments, rates, bank reports, e-wallet, prices and reorders"
job "The interest due on invoice D-6001" --db "$db" Orrick.clsMain GetInterests 6001
job "The rate of dollars in pesos" --db "$db" Orrick.clsMain GetRate MXN USD
job "Invoice D-6001 paid through its window: 135.00, of which 35.00 interest (a charge note), one write" \
    --db "$db" --set 'AllIDs=6001' --fill frmInvoicePayment.txtAmount=135 \
    --fill 'frmInvoicePayment.cboAccount=Cuenta de cheques demo' --fill frmInvoicePayment.dtpDateOperation=10/12/2026 \
    --press frmInvoicePayment.cmdOK Orrick.clsMain ExecuteFunction InvoicePayment
summary_add "Orrick: payment booked" "$(sqlite3 "$db" "SELECT group_concat(printf('%.2f', Amount), ' + ') FROM tvBank
    WHERE AccountID = 6001 AND DateOperation LIKE '2026-12-10%'") on account 6001, 2026-12-10 (host.db, tvBank)"
refusal "two invoices paid at once" --db "$db" --set 'AllIDs=6001, 15' Orrick.clsMain ExecuteFunction InvoicePayment

cat >"$reports/statement.htm" <<'HTML'
<html><body><h1>Estado de cuenta</h1><table>
<GROUPH Acc AccountID><tr><th colspan="5">Cuenta [AccountID]</th></tr></GROUPH Acc>
<DETAIL><tr><td>[OrderNo]</td><td>[FORMAT(DateOperation,dd/mm/yyyy)]</td><td>[Purpose]</td><td>[FORMAT(AmountBank,#,##0.00)]</td><td>[FORMAT(AccountBalance,#,##0.00)]</td></tr></DETAIL>
<GROUPF Acc AccountID><tr><td colspan="3">Movimientos de la cuenta [AccountID]</td><td>[FORMAT(SUM(AmountBank),#,##0.00)]</td><td></td></tr></GROUPF Acc>
</table></body></html>
HTML
job "Weekly bank balances built" --db "$db" Orrick.clsMain ExecuteFunction GenerateBankOperationWeekBalance
job "Account statements built" --db "$db" Orrick.clsMain ExecuteFunction GenerateAccountStatement
job "The account statement report written" \
    Brantly.Main GenerateReport "@db:$db" "SELECT * FROM tvReportAccountStatementTMP WHERE AccountID >= 6001 ORDER BY OrderNo" \
    "$reports/statement.htm" "$work/statement.html"
job "The account statement printed on the queue Oficina" \
    --set objPrinterName=Oficina Brantly.Main PrintReport "$work/statement.html"
print_jobs "the account statement (Orrick)"

job "E-wallet points of clients 6001 and 6002: the window opens (closed unanswered)" \
    --db "$db" --set ModuleID=6001 --set UserID=1 --set 'AllIDs=6001, 6002' Orrick.clsMain ExecuteFunction eWalletAddRemove
job "Prices of products 6001 and 6002: the window opens (closed unanswered)" \
    --db "$db" --set 'AllIDs=6001, 6002' Orrick.clsMain ExecuteFunction ProductPriceChange
job "Quantities to order of three products, and the reorder window" \
    --db "$db" --set ModuleID=6002 --set 'AllIDs=6001, 6002, 6003' Orrick.clsMain ExecuteFunction SupplierReorder

# The central bank and the central catalog, played by their stand-in on 127.0.0.1.
central_port_file="$work/services/central.port"
mkdir -p "$work/services"
"$build/bin/central_services" --port-file "$central_port_file" --next-id 7001 >"$work/services/central.out" 2>&1 &
standin_pids+=($!)
for _ in $(seq 100); do [ -s "$central_port_file" ] && break; sleep 0.05; done
central="127.0.0.1:$(tr -d '\n' <"$central_port_file")"
export ADDIN_ORRICK_CENTRALBANKHOST="$central"
sqlite3 "$db" "UPDATE engParameters SET \"Value\" = 'http://$central/catalogo' WHERE \"Key\" = 'URLCentralCatalog'"
job "The central bank's official rate of the dollar" Orrick.clsMain GetRateDiarioOficial USD
summary_add "Orrick: the central bank's rate" "USD $(head -n 1 <<<"$job_out")"
job "Purchase orders 6001 and 6002 uploaded to the central catalog (6002 was uploaded before: sent again)" \
    --db "$db" --set ModuleID=6004 --set 'AllIDs=6001, 6002' --answer Yes Orrick.clsMain ExecuteFunction SincronizarOrdenDeCompra
summary_add "Orrick: orders on the central catalog" "$(sqlite3 "$db" "SELECT group_concat('order ' || OrderID || ' as '
    || Master_OrderID, ', ') FROM tvSupplierOrders WHERE OrderID IN (6001, 6002)")"
