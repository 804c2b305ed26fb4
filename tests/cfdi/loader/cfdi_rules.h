#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/xml/document.h"

namespace loadertest {

// The rules of the CFDI 3.2 schema and arithmetic a filled CFDI of either layout must meet, held
// here: every amount a decimal of six places at most, the required attributes present and not
// empty, and the amounts adding up to the cent.
class CfdiRules {
public:
    explicit CfdiRules(const std::string& text) : dom_(xml::Document::parse(text)) {
        dom_.setSelectionNamespaces("xmlns:cfdi='http://www.sat.gob.mx/cfd/3'");
    }

    void check() {
        const xml::Node root = dom_.documentElement();
        for (const char* name : {"version", "fecha", "formaDePago", "noCertificado", "subTotal", "total",
                                 "tipoDeComprobante", "metodoDePago", "LugarExpedicion"})
            required(root, name);
        for (const char* name : {"subTotal", "descuento", "total"}) amount(root, name);
        for (const xml::Node& party : all("//cfdi:Emisor | //cfdi:Receptor")) required(party, "rfc");
        for (const xml::Node& address : all("//cfdi:DomicilioFiscal"))
            for (const char* name : {"calle", "municipio", "estado", "pais", "codigoPostal"}) required(address, name);
        for (const xml::Node& address : all("//cfdi:ExpedidoEn | //cfdi:Domicilio")) required(address, "pais");
        for (const xml::Node& regime : all("//cfdi:RegimenFiscal")) required(regime, "Regimen");

        double lines = 0;
        for (const xml::Node& line : all("//cfdi:Concepto")) {
            for (const char* name : {"cantidad", "unidad", "descripcion", "valorUnitario", "importe"})
                required(line, name);
            decimal(line, "cantidad", 100);
            amount(line, "valorUnitario");
            lines += amount(line, "importe");
        }
        const xml::Node taxes = root.selectSingleNode("cfdi:Impuestos");
        double transferred = 0, withheld = 0;
        for (const xml::Node& tax : all("//cfdi:Traslado")) {
            for (const char* name : {"impuesto", "tasa", "importe"}) required(tax, name);
            amount(tax, "tasa");
            transferred += amount(tax, "importe");
        }
        for (const xml::Node& tax : all("//cfdi:Retencion")) {
            for (const char* name : {"impuesto", "importe"}) required(tax, name);
            withheld += amount(tax, "importe");
        }
        EXPECT_NEAR(transferred, amount(taxes, "totalImpuestosTrasladados"), 0.005);
        EXPECT_NEAR(withheld, amount(taxes, "totalImpuestosRetenidos"), 0.005);
        EXPECT_NEAR(lines, amount(root, "subTotal"), 0.005) << "the lines add up to the subtotal";
        EXPECT_NEAR(amount(root, "subTotal") - amount(root, "descuento") + transferred - withheld, amount(root, "total"),
                    0.005)
            << "subtotal - discount + transferred - withheld = total";
    }

private:
    std::vector<xml::Node> all(const char* path) { return dom_.node().selectNodes(path); }
    static void required(const xml::Node& element, const char* name) {
        const auto value = element.getAttribute(name);
        EXPECT_TRUE(value && !value->empty()) << element.nodeName() << " lacks " << name;
    }
    // A decimal of at most `places` decimals: digits, one point, no exponent; 0 when absent.
    static double decimal(const xml::Node& element, const char* name, int places) {
        const auto value = element.getAttribute(name);
        if (!value) return 0;
        static const std::regex form(R"(-?[0-9]+(\.[0-9]+)?)");
        EXPECT_TRUE(std::regex_match(*value, form)) << element.nodeName() << " " << name << "=" << *value;
        const auto point = value->find('.');
        if (point != std::string::npos)
            EXPECT_LE(static_cast<int>(value->size() - point - 1), places) << element.nodeName() << " " << name << "=" << *value;
        return std::stod(*value);
    }
    static double amount(const xml::Node& element, const char* name) { return decimal(element, name, 6); }

    xml::Document dom_;
};

}  // namespace loadertest
