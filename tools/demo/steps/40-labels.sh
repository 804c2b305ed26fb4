# Labels (Tivoran): a label template filled from each record of a query, printed to a file
# The labels go to a file instead of a printer, and no spooler is reachable, so neither a real
# printer nor the user's default printer is touched.
labels_printed="$work/labels-printed.txt"
export ADDIN_TIVORAN_PRINTTOFILE="$labels_printed"
export CUPS_SERVER="$work/no-spooler.sock"
labels_template="$here/tests/fixtures/labels/demo_label.txt"

# Two labels per item of client order P-5001; the default printer cannot be read here, which the
# diagnostic log says.
step Tivoran.clsMain PrintBarCode2 "$labels_template" 2 "$work/host.db" \
    "SELECT [Key], Description, [Price Unit], Quantity FROM tvClientOrdersItems WHERE OrderID = 5001 ORDER BY LineNbr"
printf -- '--- %s (a form feed ends each label) ---\n' "$labels_printed"
sed 's/\x0c/\n--- form feed ---\n/g' "$labels_printed"

# The same with an open database and a table name: one label per row of the table.
step Tivoran.clsMain PrintBarCode "$labels_template" 1 "@db:$work/host.db" "tvClientOrdersItems"
printf -- '--- %s now holds %s pages ---\n' "$labels_printed" "$(tr -cd '\f' < "$labels_printed" | wc -c)"

# A template that does not exist: a message box, nothing printed.
step Tivoran.clsMain PrintBarCode "$work/missing-label.txt" 1 "@db:$work/host.db" "tvClientOrdersItems"
# A database file that does not exist: a message box, nothing printed.
step Tivoran.clsMain PrintBarCode2 "$labels_template" 1 "$work/no-such.db" "tvClientOrdersItems"

unset ADDIN_TIVORAN_PRINTTOFILE CUPS_SERVER
