#pragma once
// Textures whose data stays in a resource file upload through the asynchronous upload
// manager: the texture fills a request, the manager reads its bytes off the main thread,
// the read completion prepares them (crunched data is unpacked there) and tells the
// texture, and the device upload runs in the manager's time slices.
//
// Failures keep the texture's previous device texture: an unreadable file logs
// "async texture load: failed to load <name> from <path>", crunched data that does not
// unpack "DoDeCruncherJob failed.", an upload the device cannot take
// "AsyncResourceUpload failed.".

// Routes Texture's asynchronous uploads to GetAsyncUploadManager(); the manager must
// outlive the textures that use it.
void InstallTextureAsyncUpload();
void UninstallTextureAsyncUpload();
