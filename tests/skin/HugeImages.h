#pragma once

// Image files of a damaged or hostile skin: small files that claim, or hold, images far larger
// than any screen.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace skintest {

inline uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void AppendBigEndian(QByteArray& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(value >> shift));
}

inline void AppendLittleEndian(QByteArray& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>(value >> (8 * i)));
}

// A PNG whose header claims `width` x `height` pixels of 8-bit RGB and whose pixel data is
// missing: a few dozen bytes that claim gigabytes.
inline bool WritePngHeader(const QString& path, uint32_t width, uint32_t height) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&png](const char* type, const QByteArray& data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    AppendBigEndian(png, Crc32(typed));
  };
  QByteArray header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  chunk("IHDR", header);
  chunk("IEND", QByteArray());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
}

// A 1-bit Windows bitmap of `width` x `height` whose pixels alternate between a hole (magenta)
// and a kept pixel (black), row by row shifted by one: a checkerboard, the costliest shape a
// mask can give. Its file holds one bit a pixel.
inline bool WriteCheckerboardBmp(const QString& path, int width, int height) {
  const uint32_t stride = (static_cast<uint32_t>(width) + 31) / 32 * 4;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(height);
  const uint32_t offset = 14 + 40 + 8;
  QByteArray bmp("BM");
  AppendLittleEndian(bmp, offset + pixelBytes, 4);
  AppendLittleEndian(bmp, 0, 4);
  AppendLittleEndian(bmp, offset, 4);
  AppendLittleEndian(bmp, 40, 4);  // BITMAPINFOHEADER
  AppendLittleEndian(bmp, static_cast<uint32_t>(width), 4);
  AppendLittleEndian(bmp, static_cast<uint32_t>(height), 4);
  AppendLittleEndian(bmp, 1, 2);  // planes
  AppendLittleEndian(bmp, 1, 2);  // bits a pixel
  AppendLittleEndian(bmp, 0, 4);  // no compression
  AppendLittleEndian(bmp, pixelBytes, 4);
  AppendLittleEndian(bmp, 2835, 4);
  AppendLittleEndian(bmp, 2835, 4);
  AppendLittleEndian(bmp, 2, 4);
  AppendLittleEndian(bmp, 2, 4);
  bmp.append("\xFF\x00\xFF\x00\x00\x00\x00\x00", 8);  // 0: magenta, 1: black (blue, green, red)
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bmp) != bmp.size())
    return false;
  const QByteArray even(static_cast<qsizetype>(stride), '\x55');
  const QByteArray odd(static_cast<qsizetype>(stride), '\xAA');
  for (int y = 0; y < height; ++y) {
    const QByteArray& row = y % 2 ? odd : even;
    if (file.write(row) != row.size()) return false;
  }
  return true;
}

}  // namespace skintest
