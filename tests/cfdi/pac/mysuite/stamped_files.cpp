#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {

std::string stampedXml(bool reversed) {
    const std::string uuid = Uuid;
    const std::string stamp =
        reversed ? "<tfd:TimbreFiscalDigital selloSAT=\"c2VsbG9TQVQ=\" noCertificadoSAT=\"20001000000100003992\" "
                   "selloCFD=\"c2VsbG9DRkQ=\" FechaTimbrado=\"2014-03-04T15:06:10\" UUID=\"" + uuid + "\" version=\"1.0\"/>"
                 : "<tfd:TimbreFiscalDigital version=\"1.0\" UUID=\"" + uuid + "\" FechaTimbrado=\"2014-03-04T15:06:10\" "
                   "selloCFD=\"c2VsbG9DRkQ=\" noCertificadoSAT=\"20001000000100003992\" selloSAT=\"c2VsbG9TQVQ=\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
           "xmlns:fx=\"http://www.fact.com.mx/schema/fx\" version=\"3.2\" fecha=\"2014-03-04T15:05:09\" "
           "noCertificado=\"30001000000100000800\" total=\"1160\"><cfdi:Emisor rfc=\"AAA010101AAA\"/>"
           "<cfdi:Complemento>" + stamp + "</cfdi:Complemento><cfdi:Addenda><fx:FactDocMX><fx:Identificacion>"
           "<fx:CadenaOriginal>||1.0|" + uuid + "||</fx:CadenaOriginal></fx:Identificacion></fx:FactDocMX></cfdi:Addenda>"
           "</cfdi:Comprobante>";
}

std::string stampedPage() {
    return std::string("<html><body><table><tr><td><b>FOLIO FISCAL:</b> ") + Uuid + "</td></tr>"
           "<tr><td><b>FECHA TIMBRADO:</b> 2014-03-04 15:06:10</td></tr>"
           "<tr><td><b>N&deg; CERT. SAT:</b>20001000000100003992</td></tr>"
           "<tr><td><b>NÂº CERT. EMISOR:</b> 30001000000100000800</td></tr>"
           "<tr><td><b>SELLO SAT:</b><br><pre>" + LongSeal + "</pre></td></tr>"
           "<tr><td><b>SELLO EMISOR:</b><pre>c2VsbG9DRkQ=</pre></td></tr>"
           "<tr><td><b>CADENA ORIGINAL:</b><pre>||1.0|" + Uuid + "||</pre></td></tr>"
           "<tr><td><b>SUCURSAL:</b> Matriz, Guadalajara 2014-03-04T15:05:09</td></tr>"
           "<tr><td><img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" /></td></tr></table></body></html>";
}

}  // namespace mysuitetest
