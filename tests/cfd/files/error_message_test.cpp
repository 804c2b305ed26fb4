// ShowCFDErrorMessage: the stored error of the one selected document in frmCFDError.
#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "tests/cfd/files/files_fixture.h"

using automation::Variant;

namespace filestest {
namespace {

class ErrorMessageTest : public FilesTest {
protected:
    // The text the error window showed, captured while it is up; nullopt when it was not shown.
    std::optional<std::string> shownError() {
        std::optional<std::string> text;
        ui->onForm("frmCFDError", [&text](ui::Form& form) {
            text = form.label("txtmsg").caption();
            form.press("cmdClose");
        });
        executeFunction("ShowCFDErrorMessage");
        return text;
    }
};

TEST_F(ErrorMessageTest, TheStampingErrorWinsOverTheCancellationError) {
    struct Case {
        const char* issue;
        const char* cancel;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"-1", "NULL", "El RFC del receptor no es válido"},
        {"-1", "-1", "El RFC del receptor no es válido"},
        {"3", "-1", "La cancelación fue rechazada"},
        {"NULL", "-1", "La cancelación fue rechazada"},
        {"2", "NULL", std::nullopt},
        {"NULL", "NULL", std::nullopt},
        {"3", "2", std::nullopt},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        seed(std::string("UPDATE tvInvoices SET CFDStatusID=") + c.issue + ", CFDStatusCancelledID=" + c.cancel +
             ", CFDStatusCancelledError='La cancelación fue rechazada' WHERE InvoiceID=1203");
        select(InvoicesModule, "1203");
        EXPECT_EQ(shownError(), c.shown) << c.issue << " / " << c.cancel;
        if (!c.shown) {
            ASSERT_EQ(messageTexts(), std::vector<std::string>{"Este documento no tiene mensaje de error asociado"});
            EXPECT_EQ(ui->messages()[0].title, "Mensaje de error");
        }
    }
}

TEST_F(ErrorMessageTest, ANullErrorTextShowsAnEmptyWindow) {
    seed("UPDATE tvInvoices SET CFDStatusError=NULL WHERE InvoiceID=1203");
    select(InvoicesModule, "1203");
    EXPECT_EQ(shownError(), "");
}

TEST_F(ErrorMessageTest, CancellationErrorOfAChargeNoteInItsOwnList) {
    select(ChargeNotesModule, "1301");
    EXPECT_EQ(shownError(), "El comprobante ya fue cancelado");
}

TEST_F(ErrorMessageTest, SelectionRefusals) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Tiene que seleccionar un documento"},
        {"12, 15", "Solo puede seleccionar un documento a la vez"},
    };
    for (const auto& [allIds, text] : cases) {
        ui->clearRecords();
        select(InvoicesModule, allIds);
        EXPECT_EQ(shownError(), std::nullopt);
        EXPECT_EQ(messageTexts(), std::vector<std::string>{text});
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Mensaje de error"});
    }
}

TEST_F(ErrorMessageTest, ADocumentThatIsNotInTheListIsTold) {
    select(InvoicesModule, "9999");
    EXPECT_EQ(shownError(), std::nullopt);  // and nothing raised
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"No se encontró el documento 9999 en la lista actual"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Mensaje de error"});
}

TEST_F(ErrorMessageTest, WhatCannotBeReadReachesTheHost) {
    // A selection that is not a whole number goes through the one selection check.
    select(InvoicesModule, "abc");
    EXPECT_EQ(shownError(), std::nullopt);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"La selección de registros no es válida: \"abc\". Debe ser una "
                                                       "lista de números enteros separados por comas."});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Mensaje de error"});
    select(99, "1203");  // a module without a table
    EXPECT_THROW(executeFunction("ShowCFDErrorMessage"), automation::AutomationError);
}

}  // namespace
}  // namespace filestest
