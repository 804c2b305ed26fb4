// E-wallet movements for the clients selected in the host's client grid.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/form.h"
#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;

constexpr std::int32_t ClientsModule = 5;

class EWallet : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        seed("INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES"
             " (5, 'Clientes', 'tvClients', 'ClientID'), (8, 'Sin llave', 'tvClients', NULL);"
             "INSERT INTO tvClients (ClientID, Name) VALUES (1, 'Uno'), (2, 'Dos'), (3, 'Tres'), (4, 'Cuatro');");
        main->put("UserID", 42);
    }

    void answer(const std::string& action, const std::string& points, const std::string& description) {
        ui->onForm("frmeWallet", [=](ui::Form& dialog) {
            dialog.comboBox("cboDebitCredit").choose(action);
            dialog.textBox("txtAmount").type(points);
            dialog.textBox("Text2").type(description);
            dialog.press("cmdOK");
        });
    }

    struct Movement {
        int client;
        Variant credit, debit, description, createdBy;
        bool operator==(const Movement&) const = default;
    };
    std::vector<Movement> movements() {
        std::vector<Movement> rows;
        auto rs = conn->openRecordset("SELECT * FROM engeWallet ORDER BY eWalletID");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value("ClientID").toLong(), rs->value("Credit"), rs->value("Debit"),
                            rs->value("Description"), rs->value("CreatedBy")});
        return rows;
    }
};

TEST_F(EWallet, AddsOrRemovesThePointsOfEverySelectedClient) {
    answer("Añadir puntos", "10", "Promoción de diciembre");
    run("eWalletAddRemove", "1, 3,4", ClientsModule);
    // Debit is not written when adding: it keeps the column's default.
    const Variant promo("Promoción de diciembre"), user(42), none(0.0);
    EXPECT_EQ(movements(), (std::vector<Movement>{{1, 10.0, none, promo, user},
                                                  {3, 10.0, none, promo, user},
                                                  {4, 10.0, none, promo, user}}));
    EXPECT_TRUE(refreshGrid());
    EXPECT_TRUE(ui->messages().empty());

    // Removing writes the points as a positive Debit; an empty description is stored as Null.
    seed("DELETE FROM engeWallet;");
    answer("Quitar puntos", "2.5", "");
    run("eWalletAddRemove", "2", ClientsModule);
    EXPECT_EQ(movements(), (std::vector<Movement>{{2, none, 2.5, Variant::null(), user}}));
}

// A list that no longer holds an action is refused at OK, naming it: it is never read as one.
TEST_F(EWallet, AnActionListLeftWithoutEntryIsRefusedAtOK) {
    bool stillOpen = false;
    ui->onForm("frmeWallet", [&](ui::Form& dialog) {
        dialog.comboBox("cboDebitCredit").setListIndex(-1);
        dialog.textBox("txtAmount").type("50");
        dialog.press("cmdOK");
        stillOpen = dialog.isVisible();
        dialog.press("cmdCancel");
    });
    run("eWalletAddRemove", "1", ClientsModule);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Monedero electrónico|Tiene que especificar la acción"});
}

TEST_F(EWallet, AMovementTheDatabaseRefusesTakesBackTheWholeRun) {
    seed("CREATE TRIGGER refuse BEFORE UPDATE ON engeWallet WHEN NEW.ClientID = 3 "
         "BEGIN SELECT RAISE(ABORT, 'client 3 refused'); END;");
    answer("Añadir puntos", "10", "Promoción");
    run("eWalletAddRemove", "1, 3, 4", ClientsModule);
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(refreshGrid());
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Monedero electrónico|No se pudieron registrar los puntos; "
                                                         "no se guardó ningún movimiento.\nclient 3 refused"});
}

TEST_F(EWallet, RefusesBeforeTheDialogWithoutAModuleKeyOrASelection) {
    run("eWalletAddRemove", "1", 8);
    run("eWalletAddRemove", "1", 77);
    run("eWalletAddRemove", "", ClientsModule);
    EXPECT_EQ(titledMessages(),
              (std::vector<std::string>{
                  "Monedero electrónico|Tiene que especificar el nombre de la tabla y del llave primaria para el "
                  "ModuleID 8 en la tabla engModules",
                  "Monedero electrónico|Tiene que especificar el nombre de la tabla y del llave primaria para el "
                  "ModuleID 77 en la tabla engModules",
                  "Monedero electrónico|Tiene que seleccionar un cliente en la lista"}));
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_FALSE(refreshGrid());

    // A selection that is not a list of numbers reaches no statement.
    ui->clearRecords();
    run("eWalletAddRemove", "1) OR (1=1", ClientsModule);
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_TRUE(movements().empty());
}

TEST_F(EWallet, TheDialogWantsPositivePoints) {
    std::vector<std::string> selections;
    ui->onForm("frmeWallet", [&](ui::Form& dialog) {
        EXPECT_EQ(dialog.comboBox("cboDebitCredit").text(), "Añadir puntos");
        EXPECT_EQ(dialog.activeControl()->name(), "cboDebitCredit");
        for (const char* points : {"0", "-3", "", "muchos"}) {
            dialog.textBox("txtAmount").type(points);
            dialog.press("cmdOK");
            // The refusal puts the focus back on the points with their whole text selected.
            auto& box = dialog.textBox("txtAmount");
            EXPECT_EQ(dialog.activeControl(), &box);
            selections.push_back(box.text().substr(box.selStart(), box.selLength()));
        }
        dialog.press("cmdCancel");
    });
    run("eWalletAddRemove", "1", ClientsModule);
    const std::string refusal = "Monedero electrónico|Tiene que asignar una cantidad de puntos";
    EXPECT_EQ(titledMessages(), (std::vector<std::string>{refusal, refusal, refusal,
                                                          "Añadir/Quitar puntos Monedero electrónico|\"muchos\" en "
                                                          "\"Puntos\" no es un número; escriba la cantidad en cifras, "
                                                          "por ejemplo 10 o 2.5."}));
    EXPECT_EQ(selections, (std::vector<std::string>{"0", "-3", "", "muchos"}));
    // Cancel writes nothing and leaves RefreshGrid alone.
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(refreshGrid());
}

}  // namespace
}  // namespace opstest
