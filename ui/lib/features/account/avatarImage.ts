const SIDE = 256;
const QUALITY = 0.85;

/** The picture as the account keeps it: the centred square of the shorter side, 256 pixels square, as JPEG. */
export async function prepareAvatarImage(file: Blob): Promise<Blob> {
	const bitmap = await createImageBitmap(file);
	try {
		const canvas = document.createElement('canvas');
		canvas.width = SIDE;
		canvas.height = SIDE;
		const context = canvas.getContext('2d');
		if (!context) throw new Error('Canvas is not available.');
		const side = Math.min(bitmap.width, bitmap.height);
		context.drawImage(bitmap, (bitmap.width - side) / 2, (bitmap.height - side) / 2, side, side, 0, 0, SIDE, SIDE);
		const jpeg = await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/jpeg', QUALITY));
		if (!jpeg) throw new Error('Could not read the image.');
		return jpeg;
	} finally {
		bitmap.close();
	}
}
