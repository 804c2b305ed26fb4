# Orrick: client orders, delivery notes, supplier delivery notes and payments into invoices
db="$work/host.db"
step --db "$db" --set ModuleID=201 --set 'AllIDs=5001, 5002, 5003' Orrick.clsMain ExecuteFunction ConvertClOrdersToInvoice
step --db "$db" --set ModuleID=202 --set 'AllIDs=7001, 7002, 7003, 7004' Orrick.clsMain ExecuteFunction ConvertClDeliveriesToInvoice
step --db "$db" --set ModuleID=202 --set 'AllIDs=7001' Orrick.clsMain ExecuteFunction ConvertClDeliveriesToInvoice
step --db "$db" --set ModuleID=203 --set 'AllIDs=9001, 9002' Orrick.clsMain ExecuteFunction ConvertSupDeliveriesToInvoice
step --db "$db" --set ModuleID=204 --set 'AllIDs=9101, 9102' Orrick.clsMain ExecuteFunction ConvertClPaymentsToInvoice
