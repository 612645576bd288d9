#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace rigwell::testing {

// Whether this test run has an audio output device. CTest starts a sound
// server with a null output for the suites that play (RIGWELL_SOUND_DIR);
// when it could not start, it wrote why, and the test fails saying so.
// RIGWELL_TEST_AUDIO_OUTPUT=none says there is none, and then no server is
// reached even if the machine has one. Call before the first use of an audio
// device.
inline bool expectsOutputDevice() {
    if (qgetenv("RIGWELL_TEST_AUDIO_OUTPUT") == "none") {
        qputenv("PULSE_SERVER", "unix:/nonexistent/rigwell-no-sound");
        return false;
    }
    const QByteArray soundDir = qgetenv("RIGWELL_SOUND_DIR");
    if (!soundDir.isEmpty()) {
        QFile why(QString::fromLocal8Bit(soundDir) + "/unavailable");
        if (why.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "no sound server for the audio tests: " << why.readAll().trimmed().toStdString();
    }
    return true;
}

}  // namespace rigwell::testing
