# The demo's own certificate authority and what it issues, all made afresh by each run with
# openssl and kept in $work/credentials:
#   ca.pem                            the authority, trusted by the components (ADDIN_HTTP_CA_BUNDLE)
#   server.pem, server.key            the stand-ins' HTTPS certificate for 127.0.0.1
#   csd.cer, csd.key, csd-clear.pem   the issuer's seal certificate (CSD, DER) and key (PKCS#8 DER
#                                     under $csd_password; in clear for the PAC that keeps it)
#   fiel.cer, fiel.key                the issuer's signature certificate (FIEL) and key, for the manifest
# The seal and signature certificates name the issuer's RFC in their unique identifier and carry
# their certificate number as the ASCII digits of the serial, as the tax authority's do.
# Needs: $work, $issuer_rfc.

credentials="$work/credentials"

# The ASCII digits of a number as the hex of a serial.
digits_hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# issue NAME SERIAL_HEX SUBJECT EXTENSIONS: a certificate of the authority for a new key.
issue() {
    local name=$1 serial=$2 subject=$3 extensions=$4
    openssl req -new -newkey rsa:2048 -nodes -keyout "$credentials/$name.key.pem" -subj "$subject" \
        -out "$credentials/$name.csr" 2>/dev/null
    printf '%s\n' "$serial" >"$credentials/ca/serial"
    openssl ca -batch -config "$credentials/ca/ca.cnf" -extensions "$extensions" -notext \
        -startdate 20200101000000Z -enddate 20401231235959Z \
        -in "$credentials/$name.csr" -out "$credentials/$name.pem" 2>/dev/null
}

make_credentials() {
    rm -rf "$credentials" && mkdir -p "$credentials/ca"
    : >"$credentials/ca/index.txt"
    cat >"$credentials/ca/ca.cnf" <<CNF
[ca]
default_ca = demo
[demo]
dir = $credentials/ca
database = \$dir/index.txt
new_certs_dir = \$dir
serial = \$dir/serial
certificate = $credentials/ca.pem
private_key = $credentials/ca.key
default_md = sha256
policy = any
unique_subject = no
preserve = yes
[any]
commonName = optional
x500UniqueIdentifier = optional
serialNumber = optional
[server]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
[seal]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation
CNF
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$credentials/ca.key" -out "$credentials/ca.pem" -days 30 \
        -subj "/CN=Autoridad de la demostracion" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

    issue server 01 "/CN=127.0.0.1" server
    mv "$credentials/server.key.pem" "$credentials/server.key"

    local owner="/CN=EMPRESA DEMO SA DE CV/x500UniqueIdentifier=$issuer_rfc \\/ XAXX010101000/serialNumber= \\/ XEXX010101HNEXXXA4"
    csd_number=00001000000700000001
    fiel_number=00001000000700000002
    csd_password=$(openssl rand -hex 12)
    issue csd "$(digits_hex "$csd_number")" "$owner" seal
    issue fiel "$(digits_hex "$fiel_number")" "$owner" seal
    for name in csd fiel; do
        openssl x509 -in "$credentials/$name.pem" -outform DER -out "$credentials/$name.cer"
        openssl pkcs8 -topk8 -v2 des3 -in "$credentials/$name.key.pem" -outform DER -out "$credentials/$name.key" \
            -passout "pass:$csd_password"
    done
    mv "$credentials/csd.key.pem" "$credentials/csd-clear.pem"
    rm -f "$credentials/fiel.key.pem" "$credentials"/*.csr
}

# The key's password as the host keeps it: each character one code lower (the scheme the
# components' configuration names: DBPasswordShift=1, DBPasswordBlankCode=0).
scrambled_password() { printf '%s' "$1" | tr '0123456789abcdef' '/012345678`abcde'; }
