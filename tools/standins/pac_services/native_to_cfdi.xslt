<?xml version="1.0" encoding="UTF-8"?>
<!-- The stand-in full service's CFDI 3.2 of a native invoice ("FacturaInterna"), in the order of
     the tax authority's schema. Optional attributes the invoice leaves empty are left out; the
     series and number the service gives and the seal attributes are filled in afterwards, and the
     complement waits for the stamp (with the local taxes' complement, where the invoice has local
     taxes). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                xmlns:implocal="http://www.sat.gob.mx/implocal" exclude-result-prefixes="implocal">
  <xsl:output method="xml" encoding="UTF-8" indent="no"/>

  <xsl:template name="optional">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="normalize-space($value) != ''">
      <xsl:attribute name="{$name}"><xsl:value-of select="normalize-space($value)"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <xsl:template name="required">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:param name="otherwise" select="''"/>
    <xsl:attribute name="{$name}">
      <xsl:choose>
        <xsl:when test="normalize-space($value) != ''"><xsl:value-of select="normalize-space($value)"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$otherwise"/></xsl:otherwise>
      </xsl:choose>
    </xsl:attribute>
  </xsl:template>

  <xsl:template match="/FacturaInterna">
    <xsl:variable name="totals" select="Totales"/>
    <cfdi:Comprobante version="3.2">
      <xsl:attribute name="xsi:schemaLocation">
        <xsl:text>http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd</xsl:text>
        <xsl:if test="Totales/*[@Impuesto = 'LOCAL']">
          <xsl:text> http://www.sat.gob.mx/implocal http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd</xsl:text>
        </xsl:if>
      </xsl:attribute>
      <xsl:attribute name="serie"/>
      <xsl:attribute name="folio"/>
      <xsl:attribute name="fecha"><xsl:value-of select="@FechaExpedicion"/></xsl:attribute>
      <xsl:attribute name="sello"/>
      <xsl:call-template name="required">
        <xsl:with-param name="name" select="'formaDePago'"/>
        <xsl:with-param name="value" select="$totals/@FormaDePago"/>
        <xsl:with-param name="otherwise" select="'PAGO EN UNA SOLA EXHIBICION'"/>
      </xsl:call-template>
      <xsl:attribute name="noCertificado"/>
      <xsl:attribute name="certificado"/>
      <xsl:call-template name="required">
        <xsl:with-param name="name" select="'subTotal'"/>
        <xsl:with-param name="value" select="$totals/SubTotalBruto"/>
        <xsl:with-param name="otherwise" select="normalize-space($totals/SubTotal)"/>
      </xsl:call-template>
      <xsl:if test="number($totals/Descuento) &gt; 0">
        <xsl:attribute name="descuento"><xsl:value-of select="normalize-space($totals/Descuento)"/></xsl:attribute>
      </xsl:if>
      <xsl:call-template name="optional"><xsl:with-param name="name" select="'TipoCambio'"/><xsl:with-param name="value" select="$totals/@TipoDeCambio"/></xsl:call-template>
      <xsl:call-template name="optional"><xsl:with-param name="name" select="'Moneda'"/><xsl:with-param name="value" select="$totals/@Moneda"/></xsl:call-template>
      <xsl:attribute name="total"><xsl:value-of select="normalize-space($totals/Total)"/></xsl:attribute>
      <xsl:attribute name="tipoDeComprobante"><xsl:value-of select="@TipoSAT"/></xsl:attribute>
      <xsl:call-template name="required">
        <xsl:with-param name="name" select="'metodoDePago'"/>
        <xsl:with-param name="value" select="ComprobanteEx/MetodoDePago"/>
        <xsl:with-param name="otherwise" select="'NO IDENTIFICADO'"/>
      </xsl:call-template>
      <xsl:attribute name="LugarExpedicion"><xsl:value-of select="@LugarExpedicion"/></xsl:attribute>
      <xsl:call-template name="optional"><xsl:with-param name="name" select="'NumCtaPago'"/><xsl:with-param name="value" select="@NumCtaPago"/></xsl:call-template>

      <cfdi:Emisor rfc="{Emisor/@RFC}">
        <xsl:call-template name="optional"><xsl:with-param name="name" select="'nombre'"/><xsl:with-param name="value" select="Emisor/@Nombre"/></xsl:call-template>
        <xsl:for-each select="Emisor/DomicilioFiscal">
          <cfdi:DomicilioFiscal calle="{@Calle}">
            <xsl:call-template name="address"/>
          </cfdi:DomicilioFiscal>
        </xsl:for-each>
        <cfdi:RegimenFiscal Regimen="{Emisor/@Regimen}"/>
      </cfdi:Emisor>
      <cfdi:Receptor rfc="{Receptor/@RFC}">
        <xsl:call-template name="optional"><xsl:with-param name="name" select="'nombre'"/><xsl:with-param name="value" select="Receptor/@Nombre"/></xsl:call-template>
        <xsl:for-each select="Receptor/DomicilioFiscal">
          <cfdi:Domicilio>
            <xsl:call-template name="optional"><xsl:with-param name="name" select="'calle'"/><xsl:with-param name="value" select="@Calle"/></xsl:call-template>
            <xsl:call-template name="address"/>
          </cfdi:Domicilio>
        </xsl:for-each>
      </cfdi:Receptor>
      <cfdi:Conceptos>
        <xsl:for-each select="Conceptos/Concepto">
          <cfdi:Concepto cantidad="{@Cantidad}" unidad="{@Unidad}">
            <xsl:call-template name="optional"><xsl:with-param name="name" select="'noIdentificacion'"/><xsl:with-param name="value" select="@Codigo"/></xsl:call-template>
            <xsl:attribute name="descripcion"><xsl:value-of select="normalize-space(Descripcion)"/></xsl:attribute>
            <xsl:attribute name="valorUnitario"><xsl:value-of select="normalize-space(ValorUnitario)"/></xsl:attribute>
            <xsl:attribute name="importe"><xsl:value-of select="normalize-space(Importe)"/></xsl:attribute>
          </cfdi:Concepto>
        </xsl:for-each>
      </cfdi:Conceptos>
      <xsl:variable name="transferred" select="$totals/Traslado[not(@Impuesto = 'LOCAL')]"/>
      <xsl:variable name="withheld" select="$totals/Retencion[not(@Impuesto = 'LOCAL')]"/>
      <!-- Each tax total keeps the decimals of the taxes it sums (the cents at least). -->
      <cfdi:Impuestos>
        <xsl:if test="$withheld">
          <xsl:attribute name="totalImpuestosRetenidos"><xsl:value-of select="format-number(sum($withheld), '0.00####')"/></xsl:attribute>
        </xsl:if>
        <xsl:if test="$transferred">
          <xsl:attribute name="totalImpuestosTrasladados"><xsl:value-of select="format-number(sum($transferred), '0.00####')"/></xsl:attribute>
        </xsl:if>
        <xsl:if test="$withheld">
          <cfdi:Retenciones>
            <xsl:for-each select="$withheld">
              <cfdi:Retencion impuesto="{@Impuesto}" importe="{normalize-space(.)}"/>
            </xsl:for-each>
          </cfdi:Retenciones>
        </xsl:if>
        <xsl:if test="$transferred">
          <cfdi:Traslados>
            <xsl:for-each select="$transferred">
              <cfdi:Traslado impuesto="{@Impuesto}" tasa="{format-number(@Tasa, '0.00')}" importe="{normalize-space(.)}"/>
            </xsl:for-each>
          </cfdi:Traslados>
        </xsl:if>
      </cfdi:Impuestos>
      <cfdi:Complemento>
        <xsl:call-template name="local-taxes">
          <xsl:with-param name="transferred" select="$totals/Traslado[@Impuesto = 'LOCAL']"/>
          <xsl:with-param name="withheld" select="$totals/Retencion[@Impuesto = 'LOCAL']"/>
        </xsl:call-template>
      </cfdi:Complemento>
    </cfdi:Comprobante>
  </xsl:template>

  <!-- The invoice's local taxes (Impuesto="LOCAL"), which the CFDI schema has no place for, in
       the tax authority's local-taxes complement, one entry per line. -->
  <xsl:template name="local-taxes">
    <xsl:param name="transferred"/>
    <xsl:param name="withheld"/>
    <xsl:if test="$transferred or $withheld">
      <implocal:ImpuestosLocales version="1.0" TotaldeRetenciones="{format-number(sum($withheld), '0.00####')}"
                                 TotaldeTraslados="{format-number(sum($transferred), '0.00####')}">
        <xsl:for-each select="$withheld">
          <implocal:RetencionesLocales ImpLocRetenido="IMPUESTO LOCAL" TasadeRetencion="{format-number(@Tasa, '0.00')}"
                                       Importe="{normalize-space(.)}"/>
        </xsl:for-each>
        <xsl:for-each select="$transferred">
          <implocal:TrasladosLocales ImpLocTrasladado="IMPUESTO LOCAL" TasadeTraslado="{format-number(@Tasa, '0.00')}"
                                     Importe="{normalize-space(.)}"/>
        </xsl:for-each>
      </implocal:ImpuestosLocales>
    </xsl:if>
  </xsl:template>

  <!-- The parts of an address after its street, as the schema orders them. -->
  <xsl:template name="address">
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'noExterior'"/><xsl:with-param name="value" select="@NumeroExterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'noInterior'"/><xsl:with-param name="value" select="@NumeroInterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'colonia'"/><xsl:with-param name="value" select="@Colonia"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'localidad'"/><xsl:with-param name="value" select="@Localidad"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'municipio'"/><xsl:with-param name="value" select="@Municipio"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'estado'"/><xsl:with-param name="value" select="@Estado"/></xsl:call-template>
    <xsl:attribute name="pais"><xsl:value-of select="@Pais"/></xsl:attribute>
    <xsl:call-template name="optional"><xsl:with-param name="name" select="'codigoPostal'"/><xsl:with-param name="value" select="@CodigoPostal"/></xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
