#include "engine/render/BrowserPictureDecoder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The decodings by id: state 1 decoding, 2 ready (`bitmap`), 3 failed. EM_JS passes its body on as C++
// tokens, which split === and !==.
EM_JS(void, browserDecodePicture, (int id, const char* path), {
    var decodes = Module.pictureDecodes || (Module.pictureDecodes = new Map());
    decodes.set(id, {state : 1});
    var file = UTF8ToString(path);
    // Reading the file out and wrapping it for the decoder cost a slow phone milliseconds: in a task of
    // their own, not in the frame that first draws the picture.
    setTimeout(
        function() {
            var bytes;
            try {
                bytes = FS.readFile(file);
            } catch (error) {
                decodes.set(id, {state : 3});
                return;
            }
            // As stb_image gives it to GL: not premultiplied, no colour profile applied, bottom row first.
            var options = {
                imageOrientation : "flipY",
                premultiplyAlpha : "none",
                colorSpaceConversion : "none"
            };
            createImageBitmap(new Blob([bytes]), options)
                .then(
                    function(bitmap) { decodes.set(id, {state : 2, bitmap : bitmap}); },
                    function() { decodes.set(id, {state : 3}); });
        },
        0);
});

EM_JS(int, browserPictureState, (int id), {
    var decode = Module.pictureDecodes && Module.pictureDecodes.get(id);
    return decode ? decode.state : 3;
});

EM_JS(int, browserUploadPicture, (int id), {
    var decode = Module.pictureDecodes && Module.pictureDecodes.get(id);
    if (!decode || decode.state != 2)
        return 0;
    GLctx.pixelStorei(0x9240 /* UNPACK_FLIP_Y_WEBGL */, false);
    GLctx.pixelStorei(0x9241 /* UNPACK_PREMULTIPLY_ALPHA_WEBGL */, false);
    GLctx.texImage2D(0x0DE1 /* TEXTURE_2D */, 0, 0x1908 /* RGBA */, 0x1908, 0x1401 /* UNSIGNED_BYTE */,
                     decode.bitmap);
    decode.bitmap.close();
    Module.pictureDecodes.delete(id);
    return 1;
});
#endif

namespace eng {

std::map<std::string, int> BrowserPictureDecoder::ids_;
int BrowserPictureDecoder::lastId_ = 0;

BrowserPictureDecoder::State BrowserPictureDecoder::decode(const std::string& file) {
#ifdef __EMSCRIPTEN__
    auto it = ids_.find(file);
    if (it == ids_.end()) {
        it = ids_.emplace(file, ++lastId_).first;
        browserDecodePicture(it->second, file.c_str());
    }
    switch (browserPictureState(it->second)) {
        case 1:
            return State::Decoding;
        case 2:
            return State::Ready;
        default:
            ids_.erase(it);
            return State::Failed;
    }
#else
    (void)file;
    return State::Failed;
#endif
}

bool BrowserPictureDecoder::upload(const std::string& file) {
#ifdef __EMSCRIPTEN__
    auto it = ids_.find(file);
    if (it == ids_.end())
        return false;
    const bool uploaded = browserUploadPicture(it->second) != 0;
    ids_.erase(it);
    return uploaded;
#else
    (void)file;
    return false;
#endif
}

}  // namespace eng
