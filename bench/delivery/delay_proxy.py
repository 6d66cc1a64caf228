#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that delays every piece of data by DELAY ms in each direction, so
that a loopback server behaves like one a round trip of 2 x DELAY away. It logs the turns of
each connection: a turn starts whenever the client sends after the server last sent, so the
number of turns is the number of round trips the client waited for.
Usage: delay_proxy.py LISTEN_PORT TARGET_PORT DELAY_MS TURNS_FILE
"""
import asyncio
import sys

listen_port, target_port, delay_ms, turns_file = (int(sys.argv[1]), int(sys.argv[2]),
                                                   float(sys.argv[3]), sys.argv[4])
turns = []


async def pipe(reader, writer, delay, on_data):
    loop = asyncio.get_running_loop()
    while True:
        data = await reader.read(65536)
        if not data:
            break
        on_data()
        loop.call_later(delay, writer.write, data)
    await asyncio.sleep(delay)
    writer.close()


async def handle(client_reader, client_writer):
    server_reader, server_writer = await asyncio.open_connection('127.0.0.1', target_port)
    index = len(turns)
    turns.append(0)
    state = {'last': 'server'}

    def from_client():
        if state['last'] == 'server':
            turns[index] += 1
        state['last'] = 'client'

    def from_server():
        state['last'] = 'server'

    delay = delay_ms / 1000.0
    await asyncio.gather(pipe(client_reader, server_writer, delay, from_client),
                         pipe(server_reader, client_writer, delay, from_server),
                         return_exceptions=True)
    with open(turns_file, 'a') as out:
        out.write(f'{turns[index]}\n')


async def main():
    server = await asyncio.start_server(handle, '127.0.0.1', listen_port)
    print('ready', flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
