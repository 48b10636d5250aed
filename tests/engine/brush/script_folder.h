#pragma once
// A brush-script folder of its own for a test: g_brushScriptFolder points
// into a fresh temporary folder while the object lives and is restored
// afterwards, with the script mode.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/script_environment.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace vorn::test {

class ScriptFolder {
public:
    ScriptFolder() : old_(g_brushScriptFolder) { g_brushScriptFolder = dir_.path().toStdWString() + L"/"; }
    ~ScriptFolder()
    {
        g_brushScriptFolder = old_;
        g_brushScriptMode = 0;
    }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;
    // Writes the script under name and returns the name.
    std::wstring Write(const std::string& text, const std::wstring& name = L"test.lua")
    {
        QFile f(QString::fromStdWString(g_brushScriptFolder + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return name;
    }

private:
    QTemporaryDir dir_;
    std::wstring old_;
};

} // namespace vorn::test
