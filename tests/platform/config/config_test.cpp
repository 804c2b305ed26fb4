#include "platform/config/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/automation/error.h"
#include "platform/config/conf_file.h"
#include "platform/fs/file_io.h"
#include "tests/platform/fs/scoped_env.h"

namespace {

namespace stdfs = std::filesystem;

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()));
        stdfs::create_directories(folder);
        configDir.emplace("ADDIN_CONFIG_DIR", folder.string());
        config::reload();
        config::clearSet();
    }
    void TearDown() override {
        config::reload();
        config::clearSet();
        configDir.reset();
        stdfs::remove_all(folder);
    }
    void writeConf(const std::string& component, const std::string& text) {
        fs::writeFile(folder / (component + ".conf"), text);
    }
    // The description of the error raised by `action`, empty when nothing was raised.
    static std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const automation::AutomationError& e) {
            return e.description();
        }
        return {};
    }

    stdfs::path folder;
    std::optional<ScopedEnv> configDir;
};

TEST_F(ConfigTest, ReadsKeyValueLines) {
    writeConf("Orrick",
              "# built-in values\n"
              "; also a comment\n"
              "\n"
              "CFDServer.Address = 127.0.0.1:3306\r\n"
              "PasswordShift=7\n"
              "Greeting = \"  padded  \"\n"
              "Empty=\n"
              "Url=http://x/?a=b\n");
    EXPECT_EQ(config::filePath("Orrick"), folder / "Orrick.conf");
    EXPECT_EQ(config::get("Orrick", "CFDServer.Address"), "127.0.0.1:3306");
    EXPECT_EQ(config::get("Orrick", "cfdserver.address"), "127.0.0.1:3306");
    EXPECT_EQ(config::get("Orrick", "Greeting"), "  padded  ");
    EXPECT_EQ(config::find("Orrick", "Empty"), std::optional<std::string>(""));
    EXPECT_EQ(config::get("Orrick", "Url"), "http://x/?a=b");
    EXPECT_EQ(config::getInteger("Orrick", "PasswordShift", 0), 7);
    EXPECT_EQ(config::get("Orrick", "Missing", "fallback"), "fallback");
    EXPECT_EQ(config::getInteger("Orrick", "Missing", -1), -1);
}

TEST_F(ConfigTest, MissingFileMeansNoValues) {
    EXPECT_EQ(config::find("Nobody", "Anything"), std::nullopt);
    EXPECT_EQ(config::get("Nobody", "Anything", "d"), "d");
}

TEST_F(ConfigTest, FileIsReadOnceUntilReload) {
    writeConf("Brantly", "Shift=1\n");
    EXPECT_EQ(config::get("Brantly", "Shift"), "1");
    writeConf("Brantly", "Shift=2\n");
    EXPECT_EQ(config::get("Brantly", "Shift"), "1");
    config::reload();
    EXPECT_EQ(config::get("Brantly", "Shift"), "2");
}

TEST_F(ConfigTest, SetInProcessBeatsEnvironmentBeatsFile) {
    writeConf("Sellaro", "PAC1.Password=from-file\n");
    EXPECT_EQ(config::variableName("Sellaro", "PAC1.Password"), "ADDIN_SELLARO_PAC1_PASSWORD");
    EXPECT_EQ(config::get("Sellaro", "PAC1.Password"), "from-file");
    {
        ScopedEnv env("ADDIN_SELLARO_PAC1_PASSWORD", "from-env");
        EXPECT_EQ(config::get("Sellaro", "PAC1.Password"), "from-env");
        config::set("Sellaro", "pac1.password", "from-test");
        EXPECT_EQ(config::get("Sellaro", "PAC1.Password"), "from-test");
        config::clearSet();
        EXPECT_EQ(config::get("Sellaro", "PAC1.Password"), "from-env");
    }
    EXPECT_EQ(config::get("Sellaro", "PAC1.Password"), "from-file");
    config::set("Sellaro", "OnlyInTest", "x");
    EXPECT_EQ(config::get("Sellaro", "OnlyInTest"), "x");
}

TEST_F(ConfigTest, ErrorsNameKeyAndFileButNeverTheValue) {
    EXPECT_EQ(errorOf([] { config::require("Sellaro", "PAC2.Password"); }),
              "Falta el valor de configuración 'PAC2.Password' en " + (folder / "Sellaro.conf").string() +
                  ". Agréguelo y vuelva a intentar.");

    writeConf("Tivoran", "Secret=hunter2\nShift=seven\n");
    std::string error = errorOf([] { config::getInteger("Tivoran", "Shift", 0); });
    EXPECT_NE(error.find("'Shift'"), std::string::npos);
    EXPECT_EQ(error.find("seven"), std::string::npos);

    writeConf("Broken", "Good=1\nPassword hunter2\n");
    error = errorOf([] { config::get("Broken", "Good"); });
    EXPECT_NE(error.find("Broken.conf, línea 2"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
}

TEST(ConfFileTest, RejectsMalformedLines) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a=1\nnoequals\n", "f.conf, línea 2: falta «clave=valor»"},
        {" = value\n", "f.conf, línea 1: la clave está vacía"},
        {"Key=1\nkey=2\n", "f.conf, línea 2: la clave 'key' aparece dos veces"},
    };
    for (const auto& c : cases) {
        try {
            config::parseConf(c.text, "f.conf");
            ADD_FAILURE() << c.text;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.description(), std::string("El archivo de configuración ") + c.error +
                                           ". Corríjalo y vuelva a intentar.");
        }
    }
    EXPECT_TRUE(config::parseConf("", "f.conf").empty());
    EXPECT_EQ(config::parseConf("k=\"\"", "f.conf").at("K"), "");
}

}  // namespace
