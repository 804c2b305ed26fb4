# Orrick: invoice payments, rates, bank reports, e-wallet, bulk prices and supplier reorder
db="$work/host.db"
reports="$work/operations-templates"
mkdir -p "$reports"

# Interest and currency rates as the host's data give them.
step --db "$db" Orrick.clsMain GetInterests 6001
step --db "$db" Orrick.clsMain GetRate USD MXN
step --db "$db" Orrick.clsMain GetRate MXN USD

# Payment of invoice D-6001: one invoice at a time; nobody answers the dialog, so it is closed
# and nothing is booked.
step --db "$db" --set 'AllIDs=6001, 15' Orrick.clsMain ExecuteFunction InvoicePayment
step --db "$db" --set 'AllIDs=6001' Orrick.clsMain ExecuteFunction InvoicePayment
# Filled in through the driver: 35.00 pays the interest (a charge note), 100.00 the invoice; the
# whole payment is one write.
step --db "$db" --set 'AllIDs=6001' --fill frmInvoicePayment.txtAmount=135 \
    --fill 'frmInvoicePayment.cboAccount=Cuenta de cheques demo' --fill frmInvoicePayment.dtpDateOperation=2026-12-10 \
    --press frmInvoicePayment.cmdOK Orrick.clsMain ExecuteFunction InvoicePayment

# E-wallet points and bulk prices: refusals, then the dialogs (closed unanswered).
step --db "$db" --set ModuleID=6001 --set 'AllIDs=' Orrick.clsMain ExecuteFunction eWalletAddRemove
step --db "$db" --set ModuleID=6001 --set UserID=1 --set 'AllIDs=6001, 6002' Orrick.clsMain ExecuteFunction eWalletAddRemove
step --db "$db" --set 'AllIDs=' Orrick.clsMain ExecuteFunction ProductPriceChange
step --db "$db" --set 'AllIDs=6001, 6002' Orrick.clsMain ExecuteFunction ProductPriceChange

# Weekly balances and account statements, printed from their work tables.
cat > "$reports/week_balance.htm" <<'HTML'
<html><body><h1>Balance semanal</h1><table>
<GROUPH Acc AccountID><tr><th colspan="6">Cuenta [AccountID]</th></tr></GROUPH Acc>
<DETAIL><tr><td>[YearWeek]</td><td>[FORMAT(DateOperation,dd/mm/yyyy)]</td><td>[FORMAT(Amount,#,##0.00)]</td><td>[FORMAT(Balance,#,##0.00)]</td><td>[FORMAT(WeekStart,#,##0.00)]</td><td>[FORMAT(WeekEnd,#,##0.00)]</td></tr></DETAIL>
</table></body></html>
HTML
cat > "$reports/statement.htm" <<'HTML'
<html><body><h1>Estado de cuenta</h1><table>
<DETAIL><tr><td>[OrderNo]</td><td>[AccountID]</td><td>[FORMAT(DateOperation,dd/mm/yyyy)]</td><td>[Purpose]</td><td>[FORMAT(AmountBank,#,##0.00)]</td><td>[FORMAT(AccountBalance,#,##0.00)]</td></tr></DETAIL>
</table></body></html>
HTML
step --db "$db" Orrick.clsMain ExecuteFunction GenerateBankOperationWeekBalance
step Brantly.Main GetHTML2 "$db" "SELECT * FROM tvBankOperationWeekBalanceTMP WHERE AccountID >= 6001 ORDER BY ID" "$reports/week_balance.htm" "$work/week_balance.html"
step --db "$db" Orrick.clsMain ExecuteFunction GenerateAccountStatement
step Brantly.Main GetHTML2 "$db" "SELECT * FROM tvReportAccountStatementTMP WHERE AccountID >= 6001 ORDER BY OrderNo" "$reports/statement.htm" "$work/statement.html"

# Supplier reorder: a list whose key column is unknown only gets it; then the quantities to order
# of three products go to the work table and the reorder window opens (without waiting).
step --db "$db" --set ModuleID=6003 --set 'AllIDs=6001' Orrick.clsMain ExecuteFunction SupplierReorder
step --db "$db" --set ModuleID=6002 --set 'AllIDs=6001, 6002, 6003' Orrick.clsMain ExecuteFunction SupplierReorder
cat > "$reports/reorder.htm" <<'HTML'
<html><body><h1>Productos por ordenar</h1><table>
<DETAIL><tr><td>[StockID]</td><td>[Item]</td><td>[QtyToOrder]</td><td>[SupplierID]</td></tr></DETAIL>
</table></body></html>
HTML
step Brantly.Main GetHTML2 "$db" "SELECT * FROM [Q-List Supplier Reorder Grid]" "$reports/reorder.htm" "$work/reorder.html"
step --db "$db" --set ClientOrderID=5001 Orrick.clsMain OpenSupplierReorder

# The central bank's official rate and the upload of purchase orders to the central catalog,
# both answered by the local stand-in on 127.0.0.1 (the demo data set points the catalog at it);
# skipped when the stand-in is not part of the build or cannot listen.
standin="$build/bin/central_services"
if [ -x "$standin" ]; then
    rm -f "$work/central_services.port"
    "$standin" --port 18461 --port-file "$work/central_services.port" --next-id 7001 > /dev/null 2>&1 &
    standin_pid=$!
    for _ in $(seq 50); do [ -s "$work/central_services.port" ] && break; sleep 0.1; done
    if [ -s "$work/central_services.port" ]; then
        echo "(the central bank's host is the stand-in: ADDIN_ORRICK_CENTRALBANKHOST=127.0.0.1:18461)"
        export ADDIN_ORRICK_CENTRALBANKHOST=127.0.0.1:18461
        step Orrick.clsMain GetRateDiarioOficial USD
        step Orrick.clsMain GetRateDiarioOficial EUR
        step Orrick.clsMain GetRateDiarioOficial MXN
        unset ADDIN_ORRICK_CENTRALBANKHOST
        # Order 6002 was uploaded before: nobody confirms sending it again.
        step --db "$db" --set ModuleID=6004 --set 'AllIDs=6001, 6002' Orrick.clsMain ExecuteFunction SincronizarOrdenDeCompra
        step --db "$db" --set ModuleID=6004 --set 'AllIDs=6002' --answer Yes Orrick.clsMain ExecuteFunction SincronizarOrdenDeCompra
    else
        echo "(the central services stand-in could not listen on 127.0.0.1:18461: official rate and upload skipped)"
    fi
    kill "$standin_pid" 2> /dev/null || true
    wait "$standin_pid" 2> /dev/null || true
else
    echo "(no central services stand-in in this build: official rate and upload skipped)"
fi
