// Payments booked on an invoice: interest first as a charge note, then the invoice's balance,
// each as a bank operation in three currencies; the payment dialog's checks; the interest and
// currency-rate functions.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/form.h"
#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;

class InvoicePayment : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        seed(R"(
            INSERT INTO engParameters ("Key", "Value") VALUES ('Currency', 'MXN'), ('VAT', '16');
            INSERT INTO engRefCurrencies (IntlSymbol, Currency, Rate) VALUES ('MXN', 'Pesos', 1), ('USD', 'Dolares', 19.8765);
            INSERT INTO tvBankAccounts (AccountID, Currency, AccountName, Bank) VALUES
                (1, 'MXN', 'Cheques', 'Banco Sur'), (2, 'USD', 'Dolares', 'Banco Norte'), (3, 'MXN', NULL, 'Banco Este');
            INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, ClientID, Currency, Total, Paid, Balance, TotalInterests) VALUES
                (10, 'A-0012', 7, 'MXN', 1000, 0, 1000, 50),
                (20, 'A-0020', 8, 'USD', 1000, 0, 1000, 0),
                (30, 'A-0030', 9, 'MXN', 1000.3, 0, 1000.3, 0);
        )");
    }

    // The dialog as the user fills it: amount, account (by name) and OK.
    void answer(const std::string& amount, const std::string& account = "Cheques") {
        ui->onForm("frmInvoicePayment", [amount, account](ui::Form& dialog) {
            dialog.textBox("txtAmount").type(amount);
            if (!account.empty()) dialog.comboBox("cboAccount").choose(account);
            dialog.datePicker("dtpDateOperation").pick(runtime::fromCivil(2026, 12, 10));
            dialog.press("cmdOK");
        });
    }

    // Back to the invoice unpaid, with nothing booked and nothing shown.
    void reset() {
        seed("DELETE FROM tvBank; DELETE FROM tvCreditNotes; DELETE FROM tvCreditNotesItems;"
             "UPDATE tvInvoices SET Paid = 0, Balance = 1000, StatusPaid = NULL, Currency = 'MXN' WHERE InvoiceID = 10;"
             "UPDATE engRefCurrencies SET Rate = 1 WHERE IntlSymbol = 'MXN';"
             "UPDATE tvBankAccounts SET Currency = 'MXN' WHERE AccountID = 1;");
        ui->clearRecords();
        main->put("RefreshGrid", false);
    }
    void expectNothingBooked() {
        EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 0);
        EXPECT_EQ(count("SELECT Count(*) FROM tvCreditNotes"), 0);
        EXPECT_EQ(count("SELECT Count(*) FROM tvCreditNotesItems"), 0);
        EXPECT_DOUBLE_EQ(invoice(10, "Paid").toDouble(), 0);
        EXPECT_DOUBLE_EQ(invoice(10, "Balance").toDouble(), 1000);
        EXPECT_TRUE(invoice(10, "StatusPaid").isNull());
        EXPECT_FALSE(refreshGrid());
    }

    Variant invoice(std::int32_t id, const std::string& column) {
        return scalar("SELECT [" + column + "] FROM tvInvoices WHERE InvoiceID=" + std::to_string(id));
    }
    Variant bank(int action, const std::string& column) {
        return scalar("SELECT [" + column + "] FROM tvBank WHERE ActionID=" + std::to_string(action));
    }
};

TEST_F(InvoicePayment, RefusesAnythingButOneSelectedInvoice) {
    // A selection that is not one whole number goes through the one selection check: 9.6 is not
    // invoice 10.
    const auto invalid = [](const std::string& allIds) {
        return "La selección de registros no es válida: \"" + allIds +
               "\". Debe ser una lista de números enteros separados por comas.";
    };
    answer("1050");
    struct Case {
        const char* allIds;
        std::string message;
    } cases[] = {{"10, 20", "Solo se puede seleccionar una factura a la vez"},
                 {"10,", "Solo se puede seleccionar una factura a la vez"},
                 {"", "Tiene que seleccionar una factura en la lista"},
                 {" ", "Tiene que seleccionar una factura en la lista"},
                 {"0", "Tiene que seleccionar una factura en la lista"},  // the host's "no row"
                 {"9.6", invalid("9.6")},
                 {"abc", invalid("abc")},
                 {"1e1", invalid("1e1")},
                 {"99999999999", invalid("99999999999")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allIds);
        ui->clearRecords();
        run("InvoicePayment", c.allIds);
        EXPECT_EQ(titledMessages(), std::vector<std::string>{std::string("Pago de factura|") + c.message});
        EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
        EXPECT_TRUE(ui->formsShown().empty());
    }
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 0);
    EXPECT_FALSE(refreshGrid());
}

TEST_F(InvoicePayment, InterestBecomesAChargeNoteAndTheRestPaysTheInvoice) {
    std::string detail, preset;
    ui->onForm("frmInvoicePayment", [&](ui::Form& dialog) {
        detail = dialog.label("lblAMountDetail").caption();
        preset = dialog.textBox("txtAmount").text();
        dialog.comboBox("cboAccount").choose("Cheques");
        dialog.datePicker("dtpDateOperation").pick(runtime::fromCivil(2026, 12, 10));
        dialog.press("cmdOK");
    });
    run("InvoicePayment", "10");

    EXPECT_EQ(detail, "Monto factura: 1,000.00 + Intereses: 50.00");
    EXPECT_EQ(preset, "1,050.00");
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_TRUE(refreshGrid());

    // The charge note: not numbered, on the invoice's client, VAT taken out of the interest.
    auto note = conn->openRecordset("SELECT * FROM tvCreditNotes");
    ASSERT_FALSE(note->eof());
    const Variant noteId = note->value("CreditNoteID");
    EXPECT_TRUE(note->value("CreditNoteNo").isNull());
    EXPECT_EQ(note->value("InvoiceID"), Variant(10));
    EXPECT_EQ(note->value("TypeNote"), Variant(std::int16_t{1}));
    EXPECT_EQ(note->value("ClientID"), Variant(7));
    EXPECT_EQ(note->value("Currency"), Variant("MXN"));
    EXPECT_DOUBLE_EQ(note->value("Total").toDouble(), 50);
    EXPECT_DOUBLE_EQ(note->value("Sub Total").toDouble(), 43.10);
    EXPECT_DOUBLE_EQ(note->value("SubTotalVAT1").toDouble(), 43.10);
    EXPECT_DOUBLE_EQ(note->value("VATPerc1").toDouble(), 16);
    EXPECT_EQ(note->value("Total letter"), Variant("(CINCUENTA PESOS 00/100 M.N.)"));
    EXPECT_EQ(note->value("Date Credit Note"), Variant(runtime::fromCivil(2026, 12, 10)));
    EXPECT_EQ(note->value("Date Creation"), Variant(runtime::fromCivil(2026, 12, 13, 10, 30)));
    note->moveNext();
    EXPECT_TRUE(note->eof());

    auto line = conn->openRecordset("SELECT * FROM tvCreditNotesItems");
    ASSERT_FALSE(line->eof());
    EXPECT_EQ(line->value("CreditNoteID"), noteId);
    EXPECT_EQ(line->value("Description"), Variant("Intereses sobre factura No.A-0012"));
    EXPECT_DOUBLE_EQ(line->value("Price Unit").toDouble(), 43.10);
    EXPECT_DOUBLE_EQ(line->value("Total").toDouble(), 43.10);
    EXPECT_DOUBLE_EQ(line->value("Quantity").toDouble(), 1);
    EXPECT_EQ(line->value("LineNbr"), Variant(1));

    // Two bank operations: the interest pointing at the note, the rest at the invoice.
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 2);
    EXPECT_DOUBLE_EQ(bank(3, "Amount").toDouble(), 50);
    EXPECT_EQ(bank(3, "CreditNoteID"), noteId);
    EXPECT_TRUE(bank(3, "InvoiceID").isNull());
    EXPECT_DOUBLE_EQ(bank(2, "Amount").toDouble(), 1000);
    EXPECT_EQ(bank(2, "InvoiceID"), Variant(10));
    EXPECT_TRUE(bank(2, "CreditNoteID").isNull());
    for (int action : {2, 3}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(bank(action, "AccountID"), Variant(1));
        EXPECT_EQ(bank(action, "ClientID"), Variant(7));
        EXPECT_EQ(bank(action, "PaymentTypeID"), Variant(0));
        EXPECT_EQ(bank(action, "DateOperation"), Variant(runtime::fromCivil(2026, 12, 10)));
        EXPECT_EQ(bank(action, "CurrencyAmount"), Variant("MXN"));
        EXPECT_EQ(bank(action, "BaseCurrency"), Variant("MXN"));
        EXPECT_EQ(bank(action, "CurrencyBank"), Variant("MXN"));
        EXPECT_DOUBLE_EQ(bank(action, "BaseCurrencyRate").toDouble(), 1);
        EXPECT_DOUBLE_EQ(bank(action, "RateBank").toDouble(), 1);
        EXPECT_DOUBLE_EQ(bank(action, "AmountBaseCurrency").toDouble(), bank(action, "Amount").toDouble());
        EXPECT_DOUBLE_EQ(bank(action, "AmountBank").toDouble(), bank(action, "Amount").toDouble());
    }

    EXPECT_DOUBLE_EQ(invoice(10, "Paid").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(invoice(10, "Balance").toDouble(), 0);
    EXPECT_EQ(invoice(10, "StatusPaid"), Variant(std::int16_t{1}));
}

TEST_F(InvoicePayment, TheAmountReceivedPaysTheInterestFirst) {
    struct Case {
        const char* amount;
        double interestPart, principalPart;
    } cases[] = {{"30", 30, 0}, {"50", 50, 0}, {"50.01", 50, 0.01}, {"400", 50, 350}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        seed("DELETE FROM tvBank; DELETE FROM tvCreditNotes; DELETE FROM tvCreditNotesItems;"
             "UPDATE tvInvoices SET Paid = 0, Balance = 1000, StatusPaid = NULL WHERE InvoiceID = 10;");
        answer(c.amount);
        run("InvoicePayment", "10");
        EXPECT_DOUBLE_EQ(bank(3, "Amount").toDouble(), c.interestPart);
        EXPECT_DOUBLE_EQ(scalar("SELECT Total FROM tvCreditNotes").toDouble(), c.interestPart);
        if (c.principalPart > 0) {
            EXPECT_DOUBLE_EQ(bank(2, "Amount").toDouble(), c.principalPart);
            EXPECT_DOUBLE_EQ(invoice(10, "Balance").toDouble(), 1000 - c.principalPart);
            EXPECT_EQ(invoice(10, "StatusPaid"), Variant(std::int16_t{2}));
        } else {
            // Nothing reaches the invoice.
            EXPECT_EQ(count("SELECT Count(*) FROM tvBank WHERE ActionID=2"), 0);
            EXPECT_DOUBLE_EQ(invoice(10, "Balance").toDouble(), 1000);
            EXPECT_TRUE(invoice(10, "StatusPaid").isNull());
        }
        EXPECT_TRUE(refreshGrid());
    }
}

TEST_F(InvoicePayment, WithoutInterestOnlyTheInvoiceIsPaidAndTwoPaymentsSettleIt) {
    // 1000.30 paid as 400.10 and 600.20: the balance ends at exactly 0, so the invoice is paid.
    answer("400.1");
    run("InvoicePayment", "30");
    EXPECT_EQ(count("SELECT Count(*) FROM tvCreditNotes"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank WHERE ActionID=3"), 0);
    EXPECT_DOUBLE_EQ(invoice(30, "Paid").toDouble(), 400.1);
    EXPECT_DOUBLE_EQ(invoice(30, "Balance").toDouble(), 600.2);
    EXPECT_EQ(invoice(30, "StatusPaid"), Variant(std::int16_t{2}));

    answer("600.2");
    run("InvoicePayment", "30");
    EXPECT_EQ(invoice(30, "Balance"), Variant(0.0));
    EXPECT_EQ(invoice(30, "Paid"), Variant(1000.3));
    EXPECT_EQ(invoice(30, "StatusPaid"), Variant(std::int16_t{1}));
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank WHERE ActionID=2 AND InvoiceID=30"), 2);
}

TEST_F(InvoicePayment, ForeignCurrencyAmountsUseTheInvertedRoundedQuotient) {
    // USD invoice paid into the peso account: 1 / round(1/19.8765, 5) = 1 / 0.05031.
    answer("250");
    run("InvoicePayment", "20");
    const double rate = 1 / 0.05031;
    EXPECT_EQ(bank(2, "CurrencyAmount"), Variant("USD"));
    EXPECT_DOUBLE_EQ(bank(2, "BaseCurrencyRate").toDouble(), rate);
    EXPECT_DOUBLE_EQ(bank(2, "RateBank").toDouble(), rate);
    EXPECT_DOUBLE_EQ(bank(2, "AmountBaseCurrency").toDouble(), 250 * rate);
    EXPECT_NEAR(bank(2, "AmountBank").toDouble(), 4969.1910157, 1e-7);

    // Into the dollar account the bank side stays in dollars.
    seed("DELETE FROM tvBank;");
    answer("100", "Dolares");
    run("InvoicePayment", "20");
    EXPECT_EQ(bank(2, "CurrencyBank"), Variant("USD"));
    EXPECT_DOUBLE_EQ(bank(2, "RateBank").toDouble(), 1);
    EXPECT_DOUBLE_EQ(bank(2, "AmountBank").toDouble(), 100);
    EXPECT_DOUBLE_EQ(bank(2, "AmountBaseCurrency").toDouble(), 100 * rate);
}

TEST_F(InvoicePayment, TheChargeNoteOfADollarInvoiceIsWordedInDollars) {
    seed("UPDATE tvInvoices SET TotalInterests = 100.5 WHERE InvoiceID = 20;");
    answer("100.5", "Dolares");
    run("InvoicePayment", "20");
    EXPECT_EQ(scalar("SELECT Currency FROM tvCreditNotes"), Variant("USD"));
    EXPECT_EQ(scalar("SELECT [Total letter] FROM tvCreditNotes"), Variant("(CIEN Dolares 50/100 USD)"));
}

TEST_F(InvoicePayment, ACurrencyWithoutRateBooksNothingAndIsNamed) {
    // The invoice's, the base and the bank account's currency: each must be given and have a
    // rate, and the message says which one lacks it.
    struct Case {
        const char* setUp;
        const char* message;
    } cases[] = {{"UPDATE tvInvoices SET Currency = 'EUR' WHERE InvoiceID = 10;",
                  "La moneda \"EUR\" de la factura no tiene tipo de cambio en el catálogo de monedas"},
                 {"UPDATE engRefCurrencies SET Rate = 0 WHERE IntlSymbol = 'MXN';",
                  "La moneda \"MXN\" de la factura no tiene tipo de cambio en el catálogo de monedas"},
                 {"UPDATE tvBankAccounts SET Currency = 'GBP' WHERE AccountID = 1;",
                  "La moneda \"GBP\" de la cuenta bancaria no tiene tipo de cambio en el catálogo de monedas"},
                 {"UPDATE tvInvoices SET Currency = NULL WHERE InvoiceID = 10;", "La factura no tiene moneda"},
                 {"UPDATE tvBankAccounts SET Currency = '' WHERE AccountID = 1;", "La cuenta bancaria no tiene moneda"},
                 {"DELETE FROM engParameters WHERE [Key] = 'Currency';",
                  "No está configurada la moneda base (parámetro \"Currency\")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setUp);
        reset();
        seed(c.setUp);
        answer("1050");
        run("InvoicePayment", "10");
        EXPECT_EQ(titledMessages(),
                  std::vector<std::string>{std::string("Pago de factura|") + c.message + "; no se registró el pago."});
        expectNothingBooked();
        seed("INSERT OR IGNORE INTO engParameters (\"Key\", \"Value\") VALUES ('Currency', 'MXN');");
    }
    // The base currency is named as such when only it lacks a rate.
    reset();
    seed("UPDATE engParameters SET [Value] = 'USD' WHERE [Key] = 'Currency';"
         "UPDATE engRefCurrencies SET Rate = 0 WHERE IntlSymbol = 'USD';");
    answer("1050");
    run("InvoicePayment", "10");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Pago de factura|La moneda base \"USD\" no tiene tipo de "
                                                         "cambio en el catálogo de monedas; no se registró el pago."});
    expectNothingBooked();
}

// A row the database refuses takes the whole payment back: the rows before it included.
TEST_F(InvoicePayment, ARefusedRowLeavesNothingOfThePayment) {
    const char* refusals[] = {
        "CREATE TRIGGER refuse BEFORE UPDATE ON tvBank WHEN NEW.ActionID = 2 "
        "BEGIN SELECT RAISE(ABORT, 'principal refused'); END;",
        "CREATE TRIGGER refuse BEFORE UPDATE ON tvBank WHEN NEW.ActionID = 3 "
        "BEGIN SELECT RAISE(ABORT, 'interest refused'); END;",
        "CREATE TRIGGER refuse BEFORE INSERT ON tvCreditNotes BEGIN SELECT RAISE(ABORT, 'note refused'); END;",
        "CREATE TRIGGER refuse BEFORE INSERT ON tvCreditNotesItems BEGIN SELECT RAISE(ABORT, 'line refused'); END;",
        "CREATE TRIGGER refuse BEFORE UPDATE ON tvInvoices BEGIN SELECT RAISE(ABORT, 'invoice refused'); END;"};
    const auto& levels = watchTransactionsAtMessages();
    for (const char* refusal : refusals) {
        SCOPED_TRACE(refusal);
        reset();
        seed(refusal);
        answer("1050");
        run("InvoicePayment", "10");
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_EQ(ui->messages()[0].title, "Pago de factura");
        EXPECT_EQ(ui->messages()[0].text.rfind("No se registró el pago de la factura A-0012; no se guardó nada de él.\n", 0),
                  0u);
        EXPECT_NE(ui->messages()[0].text.find("refused"), std::string::npos) << ui->messages()[0].text;
        expectNothingBooked();
        EXPECT_EQ(levels.back(), 0);  // the box comes after the rollback
        seed("DROP TRIGGER refuse;");
    }
}

TEST_F(InvoicePayment, WithoutTheVatSettingTheInterestHasNoVat) {
    seed("DELETE FROM engParameters WHERE [Key] = 'VAT';");
    answer("50");
    run("InvoicePayment", "10");
    EXPECT_DOUBLE_EQ(scalar("SELECT [Sub Total] FROM tvCreditNotes").toDouble(), 50);
    EXPECT_DOUBLE_EQ(scalar("SELECT [Price Unit] FROM tvCreditNotesItems").toDouble(), 50);
    EXPECT_TRUE(scalar("SELECT VATPerc1 FROM tvCreditNotes").isNull());
}

TEST_F(InvoicePayment, CancelWritesNothingAndTheNextPaymentStartsAFreshDialog) {
    ui->onForm("frmInvoicePayment", [](ui::Form& dialog) {
        dialog.textBox("txtAmount").type("10");
        dialog.comboBox("cboAccount").choose("Cheques");
        dialog.press("cmdCancel");
    });
    run("InvoicePayment", "10");
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM tvCreditNotes"), 0);
    EXPECT_FALSE(refreshGrid());

    // Closing the window is a cancel as well; the next showing starts from the design again.
    std::string preset;
    int selected = 0;
    ui->onForm("frmInvoicePayment", [&](ui::Form& dialog) {
        preset = dialog.textBox("txtAmount").text();
        selected = dialog.comboBox("cboAccount").listIndex();
        dialog.close();
    });
    run("InvoicePayment", "10");
    EXPECT_EQ(preset, "1,050.00");
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 0);
    EXPECT_FALSE(refreshGrid());
}

TEST_F(InvoicePayment, TheDialogRefusesWhatCannotBeBooked) {
    std::vector<std::string> accounts, captions;
    ui->onForm("frmInvoicePayment", [&](ui::Form& dialog) {
        for (const auto& item : dialog.comboBox("cboAccount").items()) accounts.push_back(item.text);
        for (const char* amount : {"0", "-5", "", "abc", "1050.01", "1,050.00"}) {
            dialog.textBox("txtAmount").type(amount);
            dialog.press("cmdOK");
            captions.push_back(dialog.label("lblAMountDetail").caption());
        }
        EXPECT_TRUE(dialog.isVisible());
        dialog.press("cmdCancel");
    });
    run("InvoicePayment", "10");

    // Accounts without a name are not offered; the others come by bank.
    EXPECT_EQ(accounts, (std::vector<std::string>{"Dolares", "Cheques"}));
    const std::string noAmount = "Pago de factura|Tiene que especificar un monto";
    // A text that is no number is refused as such, naming the box.
    EXPECT_EQ(titledMessages(), (std::vector<std::string>{noAmount, noAmount, noAmount,
                                                          "Pago de factura|\"abc\" en \"Monto cobrado\" no es un número; "
                                                          "escriba la cantidad en cifras, por ejemplo 10 o 2.5.",
                                                          "Pago de factura|El monto no puede ser superior al balance total",
                                                          "Pago de factura|Tiene que especificar una cuenta bancaria"}));
    // After the amount was too large the label shows the largest amount accepted.
    EXPECT_EQ(captions[4], "1,050.00");
    EXPECT_EQ(count("SELECT Count(*) FROM tvBank"), 0);
}

TEST_F(InvoicePayment, ThePresetAmountIsAcceptedWhateverTheBinarySum) {
    // 0.70 + 0.10 is 0.7999999999999999 in binary; the preset 0.80 must not count as more.
    seed("UPDATE tvInvoices SET Balance = 0.7, TotalInterests = 0.1 WHERE InvoiceID = 10;");
    ui->onForm("frmInvoicePayment", [](ui::Form& dialog) {
        dialog.comboBox("cboAccount").choose("Cheques");
        dialog.press("cmdOK");
    });
    run("InvoicePayment", "10");
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_DOUBLE_EQ(bank(3, "Amount").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(bank(2, "Amount").toDouble(), 0.7);
}

class Rates : public OperationsTest {};

TEST_F(Rates, GetRateIsTheQuotientOfTheTwoRates) {
    seed(R"(INSERT INTO engRefCurrencies (IntlSymbol, Currency, Rate) VALUES
            ('MXN', 'Pesos', 1), ('USD', 'Dolares', 20), ('ZER', 'Cero', 0), ('NUL', 'Nulo', NULL), ('O''K', 'X', 5);)");
    struct Case {
        const char* from;
        const char* to;
        double rate;
    } cases[] = {{"USD", "MXN", 0.05}, {"MXN", "USD", 20}, {"USD", "USD", 1},  {"MXN", "EUR", 0},
                 {"EUR", "MXN", 0},    {"EUR", "GBP", 0},  {"ZER", "MXN", 0},  {"NUL", "MXN", 0},
                 {"MXN", "O'K", 5},    {"x' OR '1'='1", "MXN", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(call("GetRate", {Variant(c.from), Variant(c.to)}), Variant(c.rate));
    }
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(Rates, GetInterestsReadsTheHostQueryUnrounded) {
    seed("INSERT INTO tvInvoices (InvoiceID, TotalInterests) VALUES (1, 12.345), (2, NULL);");
    EXPECT_EQ(call("GetInterests", {Variant(1)}), Variant(12.345));
    EXPECT_EQ(call("GetInterests", {Variant(2)}), Variant(0.0));
    EXPECT_EQ(call("GetInterests", {Variant(3)}), Variant(0.0));
}

}  // namespace
}  // namespace opstest
