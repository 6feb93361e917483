#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/CDateFormat.h"
#include "support/RecordingSessionSink.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld::test {

// A temporary folder in which tests lay down metering servers, with a test platform and a
// session sink to write them through.
class ServerFixture : public ::testing::Test {
protected:
    // Creates the server folder NAME holding SYSTEM\PLD.INI with these bytes and returns the
    // path of that PLD.INI as the program names it (folder, backslash, SYSTEM\PLD.INI).
    std::string MakeServer(std::string_view pldIni, std::string_view name = "SRV")
    {
        m_dir.Write(std::string(name) + "/SYSTEM/PLD.INI", pldIni);
        return ServerDirectory(name) + "\\SYSTEM\\PLD.INI";
    }
    std::string ServerDirectory(std::string_view name = "SRV") const { return m_dir / name; }
    // PLD.INI of a server of this version ("" for none), holding nothing else.
    std::string MakeServerOfVersion(std::string_view version, std::string_view name = "SRV")
    {
        return MakeServer(version.empty() ? std::string("[Pellucidor]\r\n")
                                          : "[Pellucidor]\r\nVersion=" + std::string(version) + "\r\n",
                          name);
    }
    std::string ReadServerFile(std::string_view relative, std::string_view name = "SRV") const
    {
        return m_dir.Read(std::string(name) + "/" + std::string(relative));
    }

    Platform& GetPlatform() { return m_platform.Get(); }
    Profile& GetProfile() { return m_platform.Get().profile; }
    RecordingPrompts& GetPrompts() { return m_platform.Prompts(); }

    TempDir m_dir;
    TestPlatform m_platform;
    CDateFormat m_dateFormat;
    RecordingSessionSink m_sink;
};

} // namespace pld::test
