# The demo's checks of what the stamping jobs left: the CFDI files against the tax authority's
# schema and the UUIDs the host database stored. Needs: $here, $work.

# The CFDI 3.2 schema with the declarations of what the stamped CFDIs carry in their open parts.
cfdi_schema="$here/tools/demo/stamped_cfdi.xsd"

# Whether the file validates against the CFDI 3.2 schema; the validator's complaints are shown.
valid_cfdi() {
    local complaints
    complaints=$(xmllint --noout --schema "$cfdi_schema" "$1" 2>&1) && return 0
    printf '%s\n' "$complaints" | grep -v ' fails to validate$' | sed "s|$work/||" | head -n 5
    return 1
}

# verify_stamped LABEL UUID FOLDER [KINDS]: the document of that stored UUID has a stamped CFDI
# in the folder that carries it and validates, beside its files of the KINDS ("PDF HTML" unless
# given); the summary says so.
verify_stamped() {
    local label=$1 uuid=$2 folder=$3 kinds=${4-PDF HTML} xml=
    [ -z "$uuid" ] || xml=$(grep -l "UUID=\"$uuid\"" "$folder"/*.XML 2>/dev/null | head -n 1)
    check "$label: its CFDI file carries the UUID stored in the host database (${uuid:-none})" test -n "$xml"
    [ -n "$xml" ] || return 0
    check "$label: its CFDI validates against the CFDI 3.2 schema" valid_cfdi "$xml"
    local base=${xml%.XML} kind written=
    for kind in $kinds; do
        check "$label: its $kind was written" test -s "$base.$kind"
        [ ! -s "$base.$kind" ] || written+=" .$kind"
    done
    summary_add "Sellaro: $label" "UUID $uuid, ${xml#"$work/"}${written:+ with}$written"
}
