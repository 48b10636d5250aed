#pragma once
// A "Config.ini" in a scratch folder, opened as the program opens its own,
// for the tests of the settings kept there.
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class ScratchConfigTest : public ::testing::Test {
protected:
    std::unique_ptr<QSettings> Open()
    {
        auto config = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("Config.ini")), QSettings::IniFormat);
        config->setIniCodec("UTF-8");
        return config;
    }

    QTemporaryDir dir_;
};
