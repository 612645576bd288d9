#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace rigwell::testing {

// Whether this test run has an audio output device. scripts/test starts a
// sound server with a null output; RIGWELL_TEST_AUDIO_OUTPUT=none says there
// is none, and then no server is reached even if the machine has one. Call
// before the first use of an audio device.
inline bool expectsOutputDevice() {
    if (qgetenv("RIGWELL_TEST_AUDIO_OUTPUT") != "none") return true;
    qputenv("PULSE_SERVER", "unix:/nonexistent/rigwell-no-sound");
    return false;
}

}  // namespace rigwell::testing
