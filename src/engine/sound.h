// The sound of a picture: a wave file of the same name beside the picture file.
#pragma once

#include <string>

// The picture's sound file: its path with the extension of the file name replaced by ".wav",
// or ".wav" appended when the name has none. A dot in a directory name is no extension.
std::string PictureSoundPath(const std::string& picturePath);

// Starts the picture's sound and returns at once; true when the sound file was found and
// started playing.
bool PlayPictureSound(const std::string& picturePath);
