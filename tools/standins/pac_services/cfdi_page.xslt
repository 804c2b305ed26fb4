<?xml version="1.0" encoding="UTF-8"?>
<!-- The stand-in full service's printed page of a stamped CFDI, with the captions of the stamp's
     values as the service prints them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital"
                xmlns:fx="http://www.fact.com.mx/schema/fx">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>

  <xsl:template match="/cfdi:Comprobante">
    <xsl:variable name="stamp" select="cfdi:Complemento/tfd:TimbreFiscalDigital"/>
    <html><head><meta charset="UTF-8"/><title>CFDI <xsl:value-of select="concat(@serie, @folio)"/></title></head><body>
    <h1>Factura <xsl:value-of select="concat(@serie, '-', @folio)"/></h1>
    <p><xsl:value-of select="cfdi:Emisor/@nombre"/> - <xsl:value-of select="cfdi:Emisor/@rfc"/></p>
    <p>Cliente: <xsl:value-of select="cfdi:Receptor/@nombre"/> - <xsl:value-of select="cfdi:Receptor/@rfc"/></p>
    <table>
      <tr><th>Cantidad</th><th>Unidad</th><th>Descripción</th><th>Precio</th><th>Importe</th></tr>
      <xsl:for-each select="cfdi:Conceptos/cfdi:Concepto">
        <tr><td><xsl:value-of select="@cantidad"/></td><td><xsl:value-of select="@unidad"/></td>
            <td><xsl:value-of select="@descripcion"/></td><td><xsl:value-of select="@valorUnitario"/></td>
            <td><xsl:value-of select="@importe"/></td></tr>
      </xsl:for-each>
    </table>
    <p>Subtotal: <xsl:value-of select="@subTotal"/></p>
    <p>IVA: <xsl:value-of select="cfdi:Impuestos/@totalImpuestosTrasladados"/></p>
    <p>Total: <xsl:value-of select="@total"/></p>
    <table>
      <tr><td><b>FOLIO FISCAL:</b> <xsl:value-of select="$stamp/@UUID"/></td></tr>
      <tr><td><b>FECHA TIMBRADO:</b> <xsl:value-of select="$stamp/@FechaTimbrado"/></td></tr>
      <tr><td><b>N° CERT. SAT:</b> <xsl:value-of select="$stamp/@noCertificadoSAT"/></td></tr>
      <tr><td><b>N° CERT. EMISOR:</b> <xsl:value-of select="@noCertificado"/></td></tr>
      <tr><td><b>SELLO SAT:</b><br/><pre><xsl:value-of select="$stamp/@selloSAT"/></pre></td></tr>
      <tr><td><b>SELLO EMISOR:</b><pre><xsl:value-of select="@sello"/></pre></td></tr>
      <tr><td><b>CADENA ORIGINAL:</b><pre><xsl:value-of select="cfdi:Addenda/fx:FactDocMX/fx:Identificacion/fx:CadenaOriginal"/></pre></td></tr>
      <tr><td><img src="data:image/gif;base64,R0lGODlhAQABAAAAACw="/></td></tr>
    </table>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
