#pragma once

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <string>
#include <vector>

namespace rigwell::testing {

inline QByteArray audioFixture(const std::string& name) {
    QFile file(QString::fromLocal8Bit(qgetenv("RIGWELL_TEST_DATA")) + QStringLiteral("/audio/") +
               QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A 16-bit PCM WAV of the given samples (one channel unless `channels` says
// otherwise; samples interleaved). `claimedDataBytes` overrides the size the
// header gives for the sample data.
inline QByteArray wavFile(const std::vector<std::int16_t>& samples, int rate, int channels = 1,
                          std::int64_t claimedDataBytes = -1) {
    const auto dataBytes = static_cast<std::uint32_t>(
        claimedDataBytes >= 0 ? claimedDataBytes : static_cast<std::int64_t>(samples.size() * 2));
    QByteArray out;
    auto u32 = [&out](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

// `seconds` of a sine at `hz`, full scale times `level`.
inline std::vector<std::int16_t> sine(double seconds, int rate, double hz, double level) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    }
    return out;
}

}  // namespace rigwell::testing
