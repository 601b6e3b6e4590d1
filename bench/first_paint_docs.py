# Makes the first-paint benchmark's picture and PDF: a 4000 x 3000 JPEG and a
# 25-page PDF with a photo-like picture and a paragraph on every page.
#   python3 first_paint_docs.py OUT_DIR
import os
import random
import sys

from PIL import Image, ImageFilter
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas


def photo(w, h, seed):
    # Smooth colour fields with grain compress like a camera picture does.
    rnd = random.Random(seed)
    small = Image.new("RGB", (16, 12))
    small.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(16 * 12)])
    base = small.resize((w, h), Image.BICUBIC)
    grain = Image.effect_noise((w, h), 40).convert("RGB")
    return Image.blend(base, grain, 0.25).filter(ImageFilter.GaussianBlur(0.6))


def main(out):
    os.makedirs(out, exist_ok=True)
    jpeg = os.path.join(out, "photo.jpg")
    if not os.path.exists(jpeg):
        photo(4000, 3000, 1).save(jpeg, quality=90)
    pdf = os.path.join(out, "photos.pdf")
    if not os.path.exists(pdf):
        c = canvas.Canvas(pdf + ".part", pagesize=A4)
        width, height = A4
        for page in range(25):
            pic = os.path.join(out, f"page{page}.jpg")
            photo(2000, 1500, 100 + page).save(pic, quality=85)
            c.setFont("Helvetica-Bold", 20)
            c.drawString(60, height - 70, f"Field notes, page {page + 1}")
            c.drawImage(pic, 60, height - 470, width=width - 120, height=(width - 120) * 0.75)
            text = c.beginText(60, height - 500)
            text.setFont("Helvetica", 11)
            for line in range(20):
                text.textLine(f"Line {line + 1}: the survey of site {page + 1} found the ground dry and the light even.")
            c.drawText(text)
            c.showPage()
            os.remove(pic)
        c.save()
        os.replace(pdf + ".part", pdf)


if __name__ == "__main__":
    main(sys.argv[1])
