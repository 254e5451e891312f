/*
 * Writes the scope canvas into an already opened pending file, leaving the commit to the caller.
 * WriteBmp wraps the canvas's own pixels in an SDL surface and lets SDL save to the temporary
 * file's name. WritePng repacks each word into three RGB bytes, encodes the PNG into memory with
 * libpng, then writes those bytes through the pending file's descriptor.
 */
#include "app/picture_file.h"

#include <SDL/SDL.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/printable.h"
#include "files/write_all.h"

namespace app {

base::Status WriteBmp(const scope::Canvas& picture, files::PendingFile& file, const std::string& name) {
  // The masks read each 32-bit word as 0x00RRGGBB with no alpha channel, as the canvas stores it.
  SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(picture.pixels, picture.width, picture.height, 32, picture.pitch,
                                                  0xff0000, 0x00ff00, 0x0000ff, 0);
  file.Close();  // SDL writes the picture by name
  // A surface that could not be made counts as not saved.
  const bool saved = surface && SDL_SaveBMP(surface, file.temp().c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved ? base::Status::Ok() : base::Status::Failure("cannot write " + base::Printable(name));
}

base::Status WritePng(const scope::Canvas& picture, files::PendingFile& file, const std::string& name) {
  // Bytes R, G, B from each word, whatever the machine's byte order.
  std::vector<std::uint8_t> rgb;
  // The size is multiplied in size_t so the reserve does not overflow int. For 640 x 800 it is
  // 1,536,000 bytes.
  rgb.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      rgb.insert(rgb.end(),
                 {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)});
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The simplified writer keeps libpng's longjmp to itself: first the size, then the file's bytes.
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> encoded;
  // With a null buffer, this first call only stores the needed byte count in `size`. The second
  // call fills `encoded` and leaves in `size` the bytes actually written.
  const bool sized = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
  if (sized) encoded.resize(size);
  if (!sized || png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr) == 0)
    return base::Status::Failure("cannot write " + base::Printable(name) + ": " + image.message);
  if (const base::Status written = files::WriteAll(file.fd(), encoded.data(), size); !written)
    return base::Status::Failure("cannot write " + base::Printable(name) + ": " + written.message());
  return base::Status::Ok();
}

}  // namespace app
