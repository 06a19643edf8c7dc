#include "pluginhost/PluginHostServer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "pluginhost/FilterRecordImage.h"

using namespace pluginhost;

PluginHostServer::PluginHostServer(int socket) : m_socket(socket)
{
    HostedServices services;
    services.progress = [this](int32_t done, int32_t total) {
        MessageWriter out(Msg::Progress);
        out.Put(done).Put(total);
        if (!SendAll(m_socket, out.Bytes()))
            m_alive = false;
    };
    services.pickColour = [this](COLORREF& colour) { return PickColour(colour); };
    SetHostedServices(std::move(services));
}

PluginHostServer::~PluginHostServer()
{
    SetHostedServices({});
    Unmap();
}

void PluginHostServer::Unmap()
{
    SetHostedAbortFlag(nullptr);
    if (m_region)
        munmap(m_region, m_regionSize);
    m_region = nullptr;
    m_regionSize = 0;
}

int PluginHostServer::Serve()
{
    MessageHeader header{};
    std::vector<uint8_t> body;
    while (m_alive) {
        int fd = -1;
        if (!ReceiveMessage(m_socket, header, body, &fd))
            return 0;
        MessageReader in(body.data(), body.size());
        bool ok = true;
        switch (Msg(header.type)) {
        case Msg::Load:
            ok = OnLoad(in);
            break;
        case Msg::Release:
            m_modules.Release(in.Get<int64_t>());
            break;
        case Msg::Share:
            ok = OnShare(in, fd);
            fd = -1;
            break;
        case Msg::Run:
            ok = OnRun(in);
            break;
        default:
            break;
        }
        if (fd >= 0)
            close(fd);
        if (!ok)
            return 1;
    }
    return 0;
}

bool PluginHostServer::OnLoad(MessageReader& in)
{
    const std::string path = in.GetString();
    std::vector<HostedPlugin*> entries;
    if (!in.Failed())
        entries = m_modules.Load(path);
    MessageWriter out(Msg::Loaded);
    out.Put(uint32_t(entries.size()));
    for (const HostedPlugin* e : entries) {
        out.Put(e->GetId()).PutString(e->GetCategory()).PutString(e->GetName());
        out.Put(uint8_t(e->SupportsGreyscale())).Put(uint8_t(e->SupportsRGB())).Put(uint8_t(e->OwnsModule()));
    }
    return SendAll(m_socket, out.Bytes());
}

bool PluginHostServer::OnShare(MessageReader& in, int fd)
{
    const uint64_t size = in.Get<uint64_t>();
    Unmap();
    if (fd < 0 || in.Failed() || size < kSharedPixelsOffset) {
        if (fd >= 0)
            close(fd);
        return true;
    }
    void* p = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) {
        m_region = static_cast<uint8_t*>(p);
        m_regionSize = size_t(size);
        SetHostedAbortFlag(&reinterpret_cast<SharedControl*>(m_region)->abortRequested);
    }
    return true;
}

bool PluginHostServer::OnRun(MessageReader& in)
{
    const RunRequest request = in.Get<RunRequest>();
    HostedPlugin* entry = in.Failed() ? nullptr : m_modules.Find(request.entry);
    int result = kHostCannotProcess;
    if (entry && m_region) {
        auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(m_region + kSharedDibOffset);
        const int width = dib->biWidth;
        const int height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
        // The picture the editor describes must lie inside what it shared.
        if (width > 0 && height > 0 && width <= 30000 && height <= 30000 &&
            SharedRegionSize(width, height) <= m_regionSize) {
            HostedImage image;
            image.dib = dib;
            image.mask = request.hasMask ? m_region + SharedMaskOffset(width, height) : nullptr;
            std::memcpy(image.rect, request.rect, sizeof image.rect);
            image.imageMode = request.imageMode;
            image.background = request.background;
            image.platformData = uintptr_t(request.platformData);
            image.progress = request.progressMessage != 0;
            result = request.withDialog ? entry->RunWithDialog(image) : entry->Run(image);
        }
    }
    MessageWriter out(Msg::Result);
    out.Put(int32_t(result));
    uint8_t record[kFilterRecordImageSize] = {};
    if (entry)
        FilterRecordToImage(entry->GetRecord(), record);
    out.PutBytes(record, sizeof record);
    out.Put(int64_t(entry ? entry->GetPluginData() : 0));
    return m_alive && SendAll(m_socket, out.Bytes());
}

bool PluginHostServer::PickColour(COLORREF& colour)
{
    MessageWriter out(Msg::PickColour);
    out.Put(uint32_t(colour));
    if (!SendAll(m_socket, out.Bytes())) {
        m_alive = false;
        return false;
    }
    MessageHeader header{};
    std::vector<uint8_t> body;
    if (!ReceiveMessage(m_socket, header, body) || Msg(header.type) != Msg::Colour) {
        m_alive = false;
        return false;
    }
    MessageReader in(body.data(), body.size());
    const uint8_t ok = in.Get<uint8_t>();
    const uint32_t chosen = in.Get<uint32_t>();
    if (in.Failed() || !ok)
        return false;
    colour = chosen;
    return true;
}
