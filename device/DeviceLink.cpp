// Device link library; the serial port, command set and receive queue follow.
